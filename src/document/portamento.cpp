#include "document/portamento.h"

#include <algorithm>
#include <cmath>

#include "document/plain_number.h"
#include "document/stringtools.h"

namespace sorvane {

namespace {

// Pitch-bend times and widths: hosts write decimals (PBW=180.5), so they are
// read as numbers; anything else counts as 0. Plain whole numbers and short
// decimals, nearly all of them, are taken without the full parser.
double TokenNumber(std::string_view t) {
    bool negative = false;
    int magnitude = 0;
    if (PlainWholeNumber(t, negative, magnitude)) {
        const double v = magnitude;
        return negative ? -v : v;
    }
    double v = 0;
    if (!t.empty() && ScanShortDecimal(t.data(), t.data() + t.size(), v) == t.data() + t.size()) return v;
    return TextToFloatDef(t, 0);
}

// A curve holds at most MaxPoints points, so only the first MaxPoints + 1
// tokens of a line count (the key's name first): a line of millions of
// values is never cut further.
constexpr std::size_t kTokens = TPortamento::MaxPoints + 1;

// The tokens of a pitch-bend line one after the other, cut at First and
// Second; none for an empty line.
class TCurveTokens {
public:
    TCurveTokens(std::string_view Line, char First, char Second)
        : Line_(Line), First_(First), Second_(Second), Left_(Line.empty() ? 0 : kTokens) {}

    // The next token; false (and Token left alone) when there is none.
    bool Next(std::string_view& Token) {
        if (Left_ == 0) return false;
        --Left_;
        std::size_t i = At_;
        while (i < Line_.size() && Line_[i] != First_ && Line_[i] != Second_) ++i;
        Token = std::string_view(Line_.data() + At_, i - At_);
        if (i == Line_.size()) Left_ = 0;
        At_ = i + 1;
        return true;
    }
    // The tokens the line has, counted without taking them.
    std::size_t Count() const {
        if (Line_.empty()) return 0;
        std::size_t n = 1;
        for (std::size_t i = 0; i < Line_.size() && n < kTokens; ++i) {
            if (Line_[i] == First_ || Line_[i] == Second_) ++n;
        }
        return n;
    }

private:
    std::string_view Line_;
    char First_, Second_;
    std::size_t Left_;
    std::size_t At_ = 0;
};

// PBS is written "t;y" by most hosts, but "t", "t;" and "t,y" occur too;
// all give a time and a pitch, a missing pitch read as 0. False when the
// line gives no time.
bool PbsValues(std::string_view line, std::string_view& time, std::string_view& pitch) {
    TCurveTokens tokens(line, '=', ';');
    std::string_view name;
    if (!tokens.Next(name) || !tokens.Next(time)) return false;
    if (tokens.Next(pitch)) return true;
    if (time.empty()) return false;
    const std::size_t comma = time.find(',');
    if (comma == std::string_view::npos) {
        pitch = "0";
    } else {
        const std::string_view rest = time.substr(comma + 1);
        pitch = rest.substr(0, rest.find(','));
        time = time.substr(0, comma);
    }
    return true;
}

char ShapeFromCode(std::string_view code) {
    if (code == "s") return 'L';
    if (code == "r") return 'R';
    if (code == "j") return 'J';
    return 'S';
}

// The PBM code of a shape; '\0' for "S", whose code is empty.
char CodeFromShape(char shape) {
    if (shape == 'L') return 's';
    if (shape == 'R') return 'r';
    if (shape == 'J') return 'j';
    return '\0';
}

constexpr double kCentsPerFileUnit = 10.0;  // the file holds tenths of a semitone

// A pitch in file units with one decimal, the bytes AppendFixed(.., 1)
// gives. The value times ten, rounded, is the written number unless that
// product lies so near a half that its own rounding could have moved it
// across; those few, and values too large for the shortcut, take the exact
// (slower) path.
void AppendTenths(TOutputBuffer& Out, double Cents) {
    const double value = Cents / kCentsPerFileUnit;
    const double tenfold = value * 10;
    constexpr double kShortcutLimit = 1e15;
    const double rounded = std::nearbyint(tenfold);
    const double fromHalf = std::fabs(std::fabs(tenfold - rounded) - 0.5);
    if (!(std::fabs(tenfold) < kShortcutLimit) || fromHalf <= std::fabs(tenfold) * 0x1p-50) {
        AppendFixed(Out, value, 1);
        return;
    }
    long long tenths = static_cast<long long>(rounded);
    if (tenths < 0) {
        Out.Append('-');
        tenths = -tenths;
    }
    AppendInt(Out, tenths / 10);
    Out.Append('.');
    Out.Append(static_cast<char>('0' + tenths % 10));
}

}  // namespace

int TPortamento::AddPoint(const std::string& Shape, double Time, double Pitch) {
    return Add(Shape.empty() ? '\0' : Shape[0], Time, Pitch);
}

int TPortamento::Add(char Shape, double Time, double Pitch) {
    if (Count() >= MaxPoints) return -1;
    Points.push_back(TPortaPoint{Time, Pitch, Shape});
    Rebuilt = true;
    return Count() - 1;
}

void TPortamento::Clear() {
    // the room of the curve as read stays; a curve rebuilt longer grows it,
    // rather than every note of a long song holding room it never uses
    Points.clear();
    Rebuilt = true;
}

bool TPortamento::ReadLines(std::string_view PBS, std::string_view PBW, std::string_view PBY,
                            std::string_view PBM) {
    std::string_view time, pitch;
    TCurveTokens widths(PBW, '=', ',');
    const std::size_t points = widths.Count();
    if (!PbsValues(PBS, time, pitch) || points < 2) return false;
    Points.clear();
    // as many points as the lines give, up to the limit: songs read whole
    // keep no spare room per note
    Points.reserve(std::min<std::size_t>(points, MaxPoints));
    double t = TokenNumber(time);
    Add('\0', t, TokenNumber(pitch) * kCentsPerFileUnit);
    TCurveTokens pitches(PBY, '=', ','), shapes(PBM, '=', ',');
    std::string_view token;
    widths.Next(token);  // the keys' names
    pitches.Next(token);
    shapes.Next(token);
    for (std::size_t i = 1; i < points && Count() < MaxPoints; ++i) {
        widths.Next(token);
        t += TokenNumber(token);
        token = std::string_view();
        const double p = pitches.Next(token) ? TokenNumber(token) : 0.0;
        token = std::string_view();
        shapes.Next(token);
        Add(ShapeFromCode(token), t, p * kCentsPerFileUnit);
    }
    Rebuilt = false;
    return true;
}

void TPortamento::AppendPBS(TOutputBuffer& Out) const {
    if (Points.empty()) {
        Out.Append("0;0");
        return;
    }
    AppendFixed(Out, Points[0].Time, 0);
    Out.Append(';');
    AppendTenths(Out, Points[0].Pitch);
}

void TPortamento::AppendPBW(TOutputBuffer& Out) const {
    if (Points.size() < 2) {
        Out.Append("10");
        return;
    }
    for (std::size_t i = 1; i < Points.size(); ++i) {
        if (i > 1) Out.Append(',');
        AppendFixed(Out, Points[i].Time - Points[i - 1].Time, 0);
    }
}

void TPortamento::AppendPBY(TOutputBuffer& Out) const {
    if (Points.size() < 2) {
        Out.Append('0');
        return;
    }
    for (std::size_t i = 1; i < Points.size(); ++i) {
        if (i > 1) Out.Append(',');
        AppendTenths(Out, Points[i].Pitch);
    }
}

void TPortamento::AppendPBM(TOutputBuffer& Out) const {
    for (std::size_t i = 1; i < Points.size(); ++i) {
        if (i > 1) Out.Append(',');
        const char code = CodeFromShape(Points[i].Shape);
        if (code != '\0') Out.Append(code);
    }
}

namespace {

std::string Formatted(const TPortamento& curve, void (TPortamento::*append)(TOutputBuffer&) const) {
    TOutputBuffer out;
    (curve.*append)(out);
    return out.Take();
}

}  // namespace

std::string TPortamento::FormatPBS() const { return Formatted(*this, &TPortamento::AppendPBS); }
std::string TPortamento::FormatPBW() const { return Formatted(*this, &TPortamento::AppendPBW); }
std::string TPortamento::FormatPBY() const { return Formatted(*this, &TPortamento::AppendPBY); }
std::string TPortamento::FormatPBM() const { return Formatted(*this, &TPortamento::AppendPBM); }

}  // namespace sorvane
