/*
 * Turns decimal text into a 32-bit integer by summing the digits as a 64-bit magnitude and
 * applying the sign last.
 */
#include "app/int_text.h"

#include <cstdint>

namespace sorvane {

bool ParseInt32(const std::string& Text, int& Value) {
    std::size_t i = 0;
    while (i < Text.size() && (Text[i] == ' ' || Text[i] == '\t')) ++i;
    bool negative = false;
    if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
    // Catches blanks alone and a lone sign: for "-" the index is already at the end here.
    if (i == Text.size()) return false;
    std::int64_t magnitude = 0;
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL) return false;  // keeps the sum in range; checked exactly below
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    // "-2147483648" passes, while the same digits without the minus exceed INT32_MAX.
    if (signedValue > INT32_MAX || signedValue < INT32_MIN) return false;
    Value = static_cast<int>(signedValue);
    return true;
}

int TextToIntDef(const std::string& Text, int Default) {
    int value = Default;
    return ParseInt32(Text, value) ? value : Default;
}

}  // namespace sorvane
