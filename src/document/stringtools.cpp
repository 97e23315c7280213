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

// The ASCII form of the UTF-8 character at s[i] when it is a full-width
// digit or sign or U+2212; 0 otherwise. Width receives its length in bytes.
char WideNumberChar(std::string_view s, std::size_t i, std::size_t& width) {
    width = 3;
    if (i + 2 >= s.size()) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (static_cast<unsigned char>(s[i]) == 0xEF && b1 == 0xBC) {
        if (b2 >= 0x90 && b2 <= 0x99) return static_cast<char>('0' + (b2 - 0x90));  // U+FF10..U+FF19
        if (b2 == 0x8B) return '+';                                                // U+FF0B
        if (b2 == 0x8D) return '-';                                                // U+FF0D
    }
    if (static_cast<unsigned char>(s[i]) == 0xE2 && b1 == 0x88 && b2 == 0x92) return '-';  // U+2212
    return 0;
}

// Text in ASCII, full-width digits and signs replaced by their ASCII forms;
// false when some other character beyond ASCII occurs (no number then).
bool AsciiForm(std::string_view Text, std::string& Out) {
    Out.clear();
    for (std::size_t i = 0; i < Text.size();) {
        if (static_cast<unsigned char>(Text[i]) < 0x80) {
            Out += Text[i++];
            continue;
        }
        std::size_t width = 0;
        const char c = WideNumberChar(Text, i, width);
        if (c == 0) return false;
        Out += c;
        i += width;
    }
    return true;
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool ParseAsciiInt(std::string_view t, int& Value) {
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    std::int64_t magnitude = 0;
    for (char c : t) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL) return false;  // keeps the sum in range; checked exactly below
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    Value = static_cast<int>(value);
    return true;
}

// Parse runs on the text's ASCII form, trimmed; most texts are ASCII already.
template <typename T, typename Parse>
bool ParseNumber(std::string_view Text, T& Value, Parse parse) {
    if (IsAscii(Text)) return parse(TrimBlanks(Text), Value);
    std::string ascii;
    return AsciiForm(Text, ascii) && parse(TrimBlanks(ascii), Value);
}

}  // namespace

bool TryParseInt(std::string_view Text, int& Value) { return ParseNumber(Text, Value, ParseAsciiInt); }

bool TryParseFloat(std::string_view Text, double& Value) { return ParseNumber(Text, Value, ParseWholeDecimal); }

int TextToIntDef(std::string_view Text, int Default) {
    int value = Default;
    return TryParseInt(Text, value) ? value : Default;
}

double TextToFloatDef(std::string_view Text, double Default) {
    double value = Default;
    return TryParseFloat(Text, value) ? value : Default;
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
