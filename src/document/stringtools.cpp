#include "document/stringtools.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace sorvane {

void SplitByChars(const std::string& Text, const std::string& Delims, std::vector<std::string>* List) {
    if (List == nullptr) return;
    List->clear();
    if (Text.empty() || Delims.empty()) return;
    std::size_t start = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Delims.find(Text[i]) != std::string::npos) {
            List->push_back(Text.substr(start, i - start));
            start = i + 1;
        }
    }
    List->push_back(Text.substr(start));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of s (sign, digits, point,
// exponent), or 0 when s does not start with one.
std::size_t ScanDecimal(const std::string& s, std::size_t i) {
    const std::size_t begin = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && IsDigit(s[j])) { ++j; ++expDigits; }
        if (expDigits == 0) return 0;
        i = j;
    }
    return i - begin;
}

}  // namespace

double TextToFloatDef(const std::string& Text, double Default) {
    std::size_t i = 0;
    while (i < Text.size() && Text[i] == ' ') ++i;
    const std::size_t len = ScanDecimal(Text, i);
    if (len == 0 || i + len != Text.size()) return Default;
    std::string number = Text.substr(i, len);
    if (number[0] == '+') number.erase(0, 1);
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return Default;
    return value;
}

namespace {

std::string TrimBlanks(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

}  // namespace

bool TryParseFloat(const std::string& Text, double& Value) {
    const std::string t = TrimBlanks(Text);
    if (t.empty() || ScanDecimal(t, 0) != t.size()) return false;
    const double nan = std::nan("");
    const double v = TextToFloatDef(t, nan);
    if (std::isnan(v)) return false;
    Value = v;
    return true;
}

bool TryParseInt(const std::string& Text, int& Value) {
    std::string t = TrimBlanks(Text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty() || t[0] == '+') return false;
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    Value = v;
    return true;
}

double Interpolate(double A, double B, double T) { return A + (B - A) * T; }

int SignOf(double X) {
    if (X > 0) return 1;
    if (X == 0) return 0;
    return -1;
}

namespace {

// "-0", "-0.0", "-0.00" ... become unsigned: a zero has no sign in the file.
void DropNegativeZero(std::string& s) {
    if (s.empty() || s[0] != '-') return;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] != '0' && s[i] != '.') return;
    }
    s.erase(0, 1);
}

}  // namespace

std::string FormatFixed(double Value, int Decimals) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Decimals);
    std::string s(buf, res.ptr);
    DropNegativeZero(s);
    return s;
}

std::string FormatGeneral(double Value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    DropNegativeZero(s);
    return s;
}

}  // namespace sorvane
