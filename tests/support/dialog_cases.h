#pragma once
// Cases that the dialog tests of every window (Windows and Linux) share:
// what the user types and sees, as UTF-8.
#include <string>
#include <vector>

namespace sorvane::testing {

// An edit box typed into and left: the text it shows afterwards.
struct TTypedCase {
    const char* Proves;
    const char* Edit;
    const char* Typed;
    const char* Shown;
    bool Beeps;  // no whole number: the fallback comes back with a beep
};

inline const std::vector<TTypedCase>& RangeRuleTypingCases() {
    static const std::vector<TTypedCase> cases = {
        {"AboveTheRange", "tb_OnkaiLenUp", "1500", "1000", false},
        {"BelowTheRange", "tb_PitchCenter", "-250", "-100", false},
        {"UpToOneHundredThousand", "tb_PhraseSpace", "150000", "100000", false},
        {"ZeroPeriodRaisedToFive", "tb_GensuiCycle", "0", "5", false},
        {"SignAndLeadingZeros", "tb_YuriPow", "+007", "7", false},
        {"FullWidthDigitsAsTheImeTypesThem", "tb_OnkaiLenUp", "１２０", "120", false},
        {"FullWidthMinus", "tb_OnkaiStartUp", "－３０", "-30", false},
        {"FractionGivesTheFallback", "tb_NomalPow", "12.5", "100", true},
        {"FullWidthWithALetterGivesTheFallback", "tb_PrepLen", "１２ａ", "100", true},
        {"EmptyGivesTheFallback", "tb_OnkaiStartUp", "", "-50", true},
    };
    return cases;
}

// Ways of leaving the dialog that must leave the plug-in file and the store
// as they were.
enum class TCancelWay { CancelButton, FrameCloseButton };

struct TCancelCase {
    const char* Proves;
    TCancelWay Way;
};

inline const std::vector<TCancelCase>& CancelCases() {
    static const std::vector<TCancelCase> cases = {
        {"CancelButton", TCancelWay::CancelButton},
        {"FrameCloseButton", TCancelWay::FrameCloseButton},
    };
    return cases;
}

// The name gtest gives a row of one of these tables.
template <typename TRow>
std::string CaseName(const TRow& Row) {
    return Row.Proves;
}

}  // namespace sorvane::testing
