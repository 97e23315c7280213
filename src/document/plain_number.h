#pragma once
#include <string_view>

namespace sorvane {

// A plain whole number of up to nine digits with an optional "-" ("35",
// "-40", "100"), the form nearly every number of a note section takes. True
// when Text is one; Negative and Magnitude then give the value the full
// parser (TryParseInt, TryParseFloat) gives for it, -0 included. Readers try
// it first and hand every other form to the full parser, at a fraction of
// its cost.
inline bool PlainWholeNumber(std::string_view Text, bool& Negative, int& Magnitude) {
    constexpr std::size_t kDigits = 9;  // always within an int
    Negative = !Text.empty() && Text[0] == '-';
    if (Negative) Text.remove_prefix(1);
    if (Text.empty() || Text.size() > kDigits) return false;
    Magnitude = 0;
    for (const char c : Text) {
        if (c < '0' || c > '9') return false;
        Magnitude = Magnitude * 10 + (c - '0');
    }
    return true;
}

}  // namespace sorvane
