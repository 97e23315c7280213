#include "document/stringtools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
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

void SplitByChars(std::string_view Text, std::string_view Delims, std::vector<std::string_view>& List) {
    List.clear();
    if (Text.empty() || Delims.empty()) return;
    bool isDelim[256] = {};
    for (unsigned char d : Delims) isDelim[d] = true;
    std::size_t count = 1;
    for (unsigned char c : Text) count += isDelim[c] ? 1 : 0;
    List.reserve(count);
    std::size_t start = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (isDelim[static_cast<unsigned char>(Text[i])]) {
            List.push_back(Text.substr(start, i - start));
            start = i + 1;
        }
    }
    List.push_back(Text.substr(start));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* ScanShortDecimal(const char* p, const char* end, double& Value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr std::ptrdiff_t kMaxDigits = 15;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    std::uint64_t n = 0;  // wraps only for texts that are refused below
    const char* const whole = p;
    while (p < end && IsDigit(*p)) n = n * 10 + static_cast<unsigned>(*p++ - '0');
    std::ptrdiff_t digits = p - whole;
    std::ptrdiff_t decimals = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        while (p < end && IsDigit(*p)) n = n * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = p - fraction;
        digits += decimals;
    }
    if (digits == 0 || digits > kMaxDigits) return nullptr;
    double v = static_cast<double>(n);
    if (decimals > 0) v /= kPowersOfTen[decimals];
    Value = negative ? -v : v;
    return p;
}

namespace {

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

// Decimals of up to 15 digits without exponent are most of what the files
// hold. Their digits make an exact integer and the power of ten is exact, so
// one division rounds correctly, to the same double from_chars gives, at a
// fraction of its cost.
bool ParseShortDecimal(std::string_view s, double& value) {
    double v = 0;
    if (ScanShortDecimal(s.data(), s.data() + s.size(), v) != s.data() + s.size()) return false;
    value = v;
    return true;
}

// The value of s when the whole of it is one finite decimal number.
bool ParseWholeDecimal(std::string_view s, double& value) {
    if (ParseShortDecimal(s, value)) return true;
    if (s.empty() || ScanDecimal(s) != s.size()) return false;
    if (s[0] == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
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

std::string_view TrimBlanks(std::string_view Text) {
    while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t')) Text.remove_suffix(1);
    return Text;
}

std::string AsciiLower(std::string Text) {
    for (char& c : Text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return Text;
}

double Interpolate(double A, double B, double T) { return A + (B - A) * T; }

int SignOf(double X) {
    if (X > 0) return 1;
    if (X == 0) return 0;
    return -1;
}

namespace {

// "-0", "-0.0", "-0.00" ... become unsigned: a zero has no sign in the file.
bool IsNegativeZero(std::string_view number) {
    if (number.empty() || number[0] != '-') return false;
    for (std::size_t i = 1; i < number.size(); ++i) {
        if (number[i] != '0' && number[i] != '.') return false;
    }
    return true;
}

// Below this a fixed-point number with up to kMaxDecimals decimals fits kRoom
// characters, and a whole double is exact as a 64-bit integer.
constexpr double kSmall = 1e15;
constexpr int kMaxDecimals = 15;
constexpr std::size_t kRoom = 40;

// Room for any double in fixed notation: sign, the 309 digits of the largest
// double, point, the decimals (a negative count means the default six).
std::size_t WideRoom(int Decimals) { return 1 + 309 + 1 + static_cast<std::size_t>(std::max(Decimals, 6)) + 8; }

// Keeps what to_chars wrote. It fails only for too little room, which the
// sizes above rule out, so a failure is a fault of the program.
void Commit(TOutputBuffer& Out, std::to_chars_result Result) {
    if (Result.ec != std::errc()) throw std::length_error("number too long to format");
    Out.Commit(Result.ptr);
}

}  // namespace

void AppendFixed(TOutputBuffer& Out, double Value, int Decimals) {
    if (Decimals == 0 && std::fabs(Value) < kSmall) {
        // Rounding to a whole number in the default mode ties to even on the
        // exact value, as the fixed format does; a whole number has no
        // negative zero to take off.
        AppendInt(Out, static_cast<long long>(std::nearbyint(Value)));
        return;
    }
    const std::size_t at = Out.Size();
    if (std::fabs(Value) < kSmall && Decimals > 0 && Decimals <= kMaxDecimals) {
        char* const first = Out.Room(kRoom);
        Commit(Out, std::to_chars(first, first + kRoom, Value, std::chars_format::fixed, Decimals));
    } else {
        const std::size_t room = WideRoom(Decimals);
        char* const first = Out.Room(room);
        Commit(Out, std::to_chars(first, first + room, Value, std::chars_format::fixed, Decimals));
    }
    if (IsNegativeZero(Out.View().substr(at))) Out.Erase(at);
}

void AppendInt(TOutputBuffer& Out, long long Value) {
    constexpr std::size_t kIntRoom = 24;
    char* const first = Out.Room(kIntRoom);
    Commit(Out, std::to_chars(first, first + kIntRoom, Value));
}

std::string FormatFixed(double Value, int Decimals) {
    TOutputBuffer out;
    AppendFixed(out, Value, Decimals);
    return out.Take();
}

std::string FormatGeneral(double Value) {
    char buf[64];
    const std::to_chars_result res = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::general, 15);
    if (res.ec != std::errc()) throw std::length_error("number too long to format");
    std::string s(buf, res.ptr);
    if (IsNegativeZero(s)) s.erase(0, 1);
    return s;
}

}  // namespace sorvane
