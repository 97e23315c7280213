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
double TokenNumber(const std::vector<std::string_view>& tokens, std::size_t i) {
    if (i >= tokens.size()) return 0.0;
    const std::string_view t = tokens[i];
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

void TPortamento::ReadKeys(const std::vector<std::string_view>& PBS, const std::vector<std::string_view>& PBW,
                           const std::vector<std::string_view>& PBY, const std::vector<std::string_view>& PBM) {
    Points.clear();
    // as many points as the lines give, up to the limit: songs read whole
    // keep no spare room per note
    Points.reserve(std::min<std::size_t>(PBW.size(), MaxPoints));
    double t = TokenNumber(PBS, 1);
    Add('\0', t, TokenNumber(PBS, 2) * kCentsPerFileUnit);
    for (std::size_t i = 1; i < PBW.size(); ++i) {
        t += TokenNumber(PBW, i);
        const double p = TokenNumber(PBY, i);
        const std::string_view code = i < PBM.size() ? PBM[i] : std::string_view();
        Add(ShapeFromCode(code), t, p * kCentsPerFileUnit);
    }
    Rebuilt = false;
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
