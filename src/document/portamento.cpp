#include "document/portamento.h"

#include <algorithm>

#include "document/stringtools.h"

namespace sorvane {

namespace {

// Pitch-bend times and widths: hosts write decimals (PBW=180.5), so they are
// read as numbers; anything else counts as 0.
double TokenNumber(const std::vector<std::string>& tokens, std::size_t i) {
    return i < tokens.size() ? TextToFloatDef(tokens[i], 0) : 0.0;
}

std::string ShapeFromCode(const std::string& code) {
    if (code == "s") return "L";
    if (code == "r") return "R";
    if (code == "j") return "J";
    return "S";
}

std::string CodeFromShape(char shape) {
    if (shape == 'L') return "s";
    if (shape == 'R') return "r";
    if (shape == 'J') return "j";
    return std::string();
}

constexpr double kCentsPerFileUnit = 10.0;  // the file holds tenths of a semitone
constexpr std::size_t kTypicalPoints = 16;

}  // namespace

int TPortamento::AddPoint(const std::string& Shape, double Time, double Pitch) {
    if (Count() >= MaxPoints) return -1;
    Points.emplace_back();
    TPortaPoint& p = Points.back();
    p.Time = Time;
    p.Pitch = Pitch;
    p.Shape = Shape.empty() ? '\0' : Shape[0];
    Rebuilt = true;
    return Count() - 1;
}

void TPortamento::Clear() {
    Points.clear();
    // a rebuilt curve usually holds a dozen points; one allocation, not several
    Points.reserve(kTypicalPoints);
    Rebuilt = true;
}

void TPortamento::ReadKeys(const std::vector<std::string>& PBS, const std::vector<std::string>& PBW,
                           const std::vector<std::string>& PBY, const std::vector<std::string>& PBM) {
    Points.clear();
    // as many points as the lines give, up to the limit: songs read whole
    // keep no spare room per note
    Points.reserve(std::min<std::size_t>(PBW.size(), MaxPoints));
    double t = TokenNumber(PBS, 1);
    AddPoint(std::string(), t, TokenNumber(PBS, 2) * kCentsPerFileUnit);
    for (std::size_t i = 1; i < PBW.size(); ++i) {
        t += TokenNumber(PBW, i);
        const double p = TokenNumber(PBY, i);
        const std::string code = i < PBM.size() ? PBM[i] : std::string();
        AddPoint(ShapeFromCode(code), t, p * kCentsPerFileUnit);
    }
    Rebuilt = false;
}

std::string TPortamento::FormatPBS() const {
    if (Points.empty()) return "0;0";
    return FormatFixed(Points[0].Time, 0) + ";" + FormatFixed(Points[0].Pitch / kCentsPerFileUnit, 1);
}

std::string TPortamento::FormatPBW() const {
    if (Points.size() < 2) return "10";
    std::string s;
    for (std::size_t i = 1; i < Points.size(); ++i) {
        if (i > 1) s += ',';
        s += FormatFixed(Points[i].Time - Points[i - 1].Time, 0);
    }
    return s;
}

std::string TPortamento::FormatPBY() const {
    if (Points.size() < 2) return "0";
    std::string s;
    for (std::size_t i = 1; i < Points.size(); ++i) {
        if (i > 1) s += ',';
        s += FormatFixed(Points[i].Pitch / kCentsPerFileUnit, 1);
    }
    return s;
}

std::string TPortamento::FormatPBM() const {
    if (Points.size() < 2) return std::string();
    std::string s;
    for (std::size_t i = 1; i < Points.size(); ++i) s += CodeFromShape(Points[i].Shape) + ",";
    s.pop_back();
    return s;
}

}  // namespace sorvane
