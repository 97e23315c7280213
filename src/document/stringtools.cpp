#include "document/stringtools.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace sorvane {

void SplitByChars(const std::string& Text, const std::string& Delims, std::vector<std::string>* List) {
    if (List == nullptr) return;
    List->clear();
    if (Text.empty() || Delims.empty()) return;
    bool isDelim[256] = {};
    for (unsigned char d : Delims) isDelim[d] = true;
    std::size_t count = 1;
    for (unsigned char c : Text) count += isDelim[c] ? 1 : 0;
    List->reserve(count);
    std::size_t start = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (isDelim[static_cast<unsigned char>(Text[i])]) {
            List->emplace_back(Text, start, i - start);
            start = i + 1;
        }
    }
    List->emplace_back(Text, start, std::string::npos);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of s (sign, digits, point,
// exponent), or 0 when s does not start with one.
std::size_t ScanDecimal(std::string_view s) {
    std::size_t i = 0;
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
    return i;
}

// Whole numbers of up to 15 digits are exact in a double; they are most of
// what the files hold, and summing digits is much cheaper than from_chars.
bool ParseSmallInteger(std::string_view s, double& value) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 15) return false;
    std::int64_t n = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        n = n * 10 + (c - '0');
    }
    value = negative ? -static_cast<double>(n) : static_cast<double>(n);
    return true;
}

// The value of s when the whole of it is one finite decimal number.
bool ParseWholeDecimal(std::string_view s, double& value) {
    if (ParseSmallInteger(s, value)) return true;
    if (s.empty() || ScanDecimal(s) != s.size()) return false;
    if (s[0] == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

double TextToFloatDef(const std::string& Text, double Default) {
    std::string_view s(Text);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    double v = 0;
    return ParseWholeDecimal(s, v) ? v : Default;
}

bool TryParseFloat(const std::string& Text, double& Value) { return ParseWholeDecimal(TrimBlanks(Text), Value); }

bool TryParseInt(const std::string& Text, int& Value) {
    std::string_view t = TrimBlanks(Text);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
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
