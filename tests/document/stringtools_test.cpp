/*
 * Holds the text helpers to tables of exact results, and the number conversions also to the
 * standard library. Each text in the parser table goes through both the Try and the Def functions,
 * so the two pairs must agree on what a number is. The random test then compares parsed doubles
 * bit by bit and formatted text byte by byte with from_chars and to_chars; its fixed seed makes a
 * failure repeatable.
 */
#include "document/stringtools.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>

namespace sorvane {
namespace {

TEST(SplitByChars, CutsAtEveryDelimiterWithoutMerging) {
    struct Case {
        std::string text, delims;
        std::vector<std::string> tokens;
    };
    // Each character of delims cuts on its own. A delimiter at the end leaves a last empty token,
    // so "PBM=" gives two tokens, while an empty text gives none. Without delimiters the text
    // stays whole.
    const Case cases[] = {
        {"PBS=-40;0", "=;", {"PBS", "-40", "0"}},
        {"PBM=", "=,", {"PBM", ""}},
        {"PBW=10,,20", "=,", {"PBW", "10", "", "20"}},
        {"abc", ",", {"abc"}},
        {"C4\t\t\xE2\x86\x91", "\t", {"C4", "", "\xE2\x86\x91"}},
        {"", ",", {}},
        {"a,b", "", {}},
    };
    for (const Case& c : cases) {
        // The old entry proves that the list is replaced, not appended to, even when the text
        // yields no tokens.
        std::vector<std::string> list{"stale"};
        SplitByChars(c.text, c.delims, &list);
        EXPECT_EQ(list, c.tokens) << c.text;
    }
    SplitByChars("a,b", ",", nullptr);  // no list: nothing to do, no crash
}

// One rule for every number the program reads: what each form gives as an
// integer and as a decimal (nullopt: no number, the caller's default).
TEST(NumberParsers, ReadEveryFormByTheOneRule) {
    struct Case {
        const char* Proves;
        std::string Text;
        std::optional<int> Int;
        std::optional<double> Float;
    };
    // A decimal form is no integer even when its value is whole, as " 120.00 " shows. Values out
    // of range are refused, not clamped or turned into infinity. The smallest integer is written
    // as a subtraction because 2147483648 does not fit an int before the minus is applied.
    const Case cases[] = {
        {"plain", "60", 60, 60.0},
        {"leading zeros", "-007", -7, -7.0},
        {"a plus sign", "+7", 7, 7.0},
        {"blanks before", " \t-2", -2, -2.0},
        {"blanks after", "5 \t", 5, 5.0},
        {"blanks around a decimal", " 120.00 ", std::nullopt, 120.0},
        {"empty", "", std::nullopt, std::nullopt},
        {"only blanks", "  ", std::nullopt, std::nullopt},
        {"a lone sign", "-", std::nullopt, std::nullopt},
        {"two signs", "+-5", std::nullopt, std::nullopt},
        {"two plus signs", "++1", std::nullopt, std::nullopt},
        {"a blank after the sign", "- 5", std::nullopt, std::nullopt},
        {"a blank inside", "1 2", std::nullopt, std::nullopt},
        {"a fraction", "12.5", std::nullopt, 12.5},
        {"a point without digits before", ".5", std::nullopt, 0.5},
        {"an exponent", " -2e1", std::nullopt, -20.0},
        {"letters after", "1.5x", std::nullopt, std::nullopt},
        {"a comma", "1,5", std::nullopt, std::nullopt},
        {"the largest integer", "2147483647", 2147483647, 2147483647.0},
        {"the smallest integer", "-2147483648", -2147483647 - 1, -2147483648.0},
        {"beyond 32 bits", "2147483648", std::nullopt, 2147483648.0},
        {"far beyond 32 bits", "4294967296000000000000", std::nullopt, 4294967296e12},
        {"beyond a double", "1e999", std::nullopt, std::nullopt},
        {"nan", "nan", std::nullopt, std::nullopt},
        {"inf", "inf", std::nullopt, std::nullopt},
        {"hexadecimal", "0x10", std::nullopt, std::nullopt},
        {"full-width digits", "６０", 60, 60.0},
        {"full-width minus", "－１２", -12, -12.0},
        {"full-width plus", "＋３", 3, 3.0},
        {"the minus sign U+2212", "−40", -40, -40.0},
        {"full-width digits mixed with ASCII", "1０", 10, 10.0},
        {"a full-width fraction", "１.５", std::nullopt, 1.5},
        {"two signs, one full-width", "＋-5", std::nullopt, std::nullopt},
        {"kana", "あ", std::nullopt, std::nullopt},
        {"a cut full-width digit", "5\xEF\xBC", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Proves);
        // No row yields 999, so a value written on failure would show. The same number serves as
        // the default below, which lets both functions share one expectation.
        int i = 999;
        EXPECT_EQ(TryParseInt(c.Text, i), c.Int.has_value());
        EXPECT_EQ(i, c.Int.value_or(999)) << "a failure leaves the value alone";
        EXPECT_EQ(TextToIntDef(c.Text, 999), c.Int.value_or(999));
        double d = 7;
        EXPECT_EQ(TryParseFloat(c.Text, d), c.Float.has_value());
        EXPECT_EQ(d, c.Float.value_or(7));
        EXPECT_EQ(TextToFloatDef(c.Text, 7), c.Float.value_or(7));
    }
}

// Short decimals and whole numbers take shortcuts past from_chars and the
// fixed format; they must give the same doubles and the same text.
TEST(NumberShortcuts, AgreeWithTheStandardConversions) {
    std::mt19937_64 rng(13);
    // Comparing bits tells -0.0 from 0.0, which == treats as equal, so "-0" must keep its sign
    // when parsed.
    auto bitsOf = [](double d) {
        std::uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    for (int round = 0; round < 200000; ++round) {
        // up to 17 digits, the point anywhere or nowhere, a sign now and then
        const int digits = 1 + static_cast<int>(rng() % 17);
        std::string text = rng() % 3 == 0 ? "-" : "";
        // The range is -1 to digits, and both ends mean no point because i never reaches them.
        // With three digits, 0 gives a form like ".123" and 1 gives "1.23"; a point after the last
        // digit never occurs.
        const int point = static_cast<int>(rng() % static_cast<unsigned>(digits + 2)) - 1;
        for (int i = 0; i < digits; ++i) {
            if (i == point) text += '.';
            text += static_cast<char>('0' + rng() % 10);
        }
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        double parsed = 0;
        ASSERT_TRUE(TryParseFloat(text, parsed)) << text;
        ASSERT_EQ(bitsOf(parsed), bitsOf(expected)) << text;

        // A whole number below 2^53 fits a double exactly, and scaling it by a power of two down
        // to 2^-59 loses nothing. The values thus run from large whole numbers to tiny fractions.
        const double value = std::ldexp(static_cast<double>(rng() % (1ull << 53)), -static_cast<int>(rng() % 60)) *
                             (rng() % 2 ? -1 : 1);
        for (int decimals : {0, 1}) {
            char buf[400];
            std::string plain(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals).ptr);
            // to_chars keeps the minus of a value that rounds to zero, but FormatFixed drops it:
            // -0.04 with one decimal gives "-0.0" here and must become "0.0". A text with any
            // other digit, such as "-0.1", keeps its sign.
            if (plain.find_first_not_of("-0.") == std::string::npos && plain[0] == '-') plain.erase(0, 1);
            ASSERT_EQ(FormatFixed(value, decimals), plain) << value;
        }
    }
}

TEST(InterpolateAndSign, FollowTheirFormulas) {
    EXPECT_EQ(Interpolate(10, 20, 0.25), 12.5);
    // A position beyond 1 extrapolates instead of stopping at the end value: 10 + 10 * 1.5 = 25.
    EXPECT_EQ(Interpolate(10, 20, 1.5), 25);
    EXPECT_EQ(SignOf(-0.0), 0);
    EXPECT_EQ(SignOf(3), 1);
    EXPECT_EQ(SignOf(-1e-300), -1);
    // NaN is neither above nor below zero, yet it must give -1, so a result of -1 does not prove a
    // negative number.
    EXPECT_EQ(SignOf(std::nan("")), -1);
}

TEST(FormatFixed, RoundsTiesToEvenAndWritesNoNegativeZero) {
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
    // The ties are exact in binary, so they test the rounding rule itself: 2.5 goes down to 2 and
    // 3.5 up to 4, both even.
    const Case cases[] = {
        {2.5, 0, "2"},    {3.5, 0, "4"},     {-2.5, 0, "-2"},  {0.25, 1, "0.2"},
        {-0.0, 0, "0"},   {-0.4, 0, "0"},    {-0.04, 1, "0.0"}, {-0.0, 1, "0.0"},
        {166.666, 0, "167"}, {-30, 1, "-30.0"}, {1e6, 0, "1000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
    // 1e20 is larger than any 64-bit integer can hold.
    EXPECT_EQ(FormatFixed(1e20, 0), "100000000000000000000") << "beyond the whole-number shortcut";
    // One sign, 301 digits, the point and one decimal make 304 characters.
    EXPECT_EQ(FormatFixed(-1e300, 1).size(), 304u);
    // Texts longer than a small buffer come out whole, never as stray bytes.
    const std::string largest = FormatFixed(-1.7976931348623157e308, 2);
    EXPECT_EQ(largest.size(), 1 + 309 + 3u);
    EXPECT_EQ(largest.substr(0, 6), "-17976");
    EXPECT_EQ(largest.substr(largest.size() - 3), ".00");
    // 0.5 is exact in binary, so every decimal after the 5 must be a zero, however many are asked
    // for.
    EXPECT_EQ(FormatFixed(0.5, 500), "0.5" + std::string(499, '0'));
    EXPECT_EQ(FormatGeneral(120), "120");
    EXPECT_EQ(FormatGeneral(150.25), "150.25");
}

}  // namespace
}  // namespace sorvane
