#include "document/stringtools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane {
namespace {

TEST(SplitByChars, CutsAtEveryDelimiterWithoutMerging) {
    struct Case {
        std::string text, delims;
        std::vector<std::string> tokens;
    };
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
        std::vector<std::string> list{"stale"};
        SplitByChars(c.text, c.delims, &list);
        EXPECT_EQ(list, c.tokens) << c.text;
    }
    SplitByChars("a,b", ",", nullptr);  // no list: nothing to do, no crash
}

TEST(TextToFloatDef, AcceptsOnlyWholeDecimalNumbers) {
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"1.5", 1.5}, {"", 7}, {"1.5x", 7}, {" -2e1", -20}, {"+3", 3}, {"-", 7},
        {"12.5", 12.5}, {"1e999", 7}, {"nan", 7}, {"inf", 7}, {".5", 0.5}, {"1,5", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(TextToFloatDef(c.text, 7), c.expected) << c.text;
}

TEST(StrictConversions, RefuseWhatIsNoNumber) {
    double d = 0;
    EXPECT_TRUE(TryParseFloat(" 120.00 ", d));
    EXPECT_EQ(d, 120.0);
    EXPECT_FALSE(TryParseFloat("", d));
    EXPECT_FALSE(TryParseFloat("1e400", d));  // infinity is no value
    EXPECT_FALSE(TryParseFloat("あ", d));
    int i = 0;
    EXPECT_TRUE(TryParseInt("+7", i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(TryParseInt("-007", i));
    EXPECT_EQ(i, -7);
    EXPECT_FALSE(TryParseInt("12.5", i));
    EXPECT_FALSE(TryParseInt("4294967296", i));
    EXPECT_FALSE(TryParseInt("++1", i));
}

TEST(InterpolateAndSign, FollowTheirFormulas) {
    EXPECT_EQ(Interpolate(10, 20, 0.25), 12.5);
    EXPECT_EQ(Interpolate(10, 20, 1.5), 25);
    EXPECT_EQ(SignOf(-0.0), 0);
    EXPECT_EQ(SignOf(3), 1);
    EXPECT_EQ(SignOf(-1e-300), -1);
    EXPECT_EQ(SignOf(std::nan("")), -1);
}

TEST(FormatFixed, RoundsTiesToEvenAndWritesNoNegativeZero) {
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
    const Case cases[] = {
        {2.5, 0, "2"},    {3.5, 0, "4"},     {-2.5, 0, "-2"},  {0.25, 1, "0.2"},
        {-0.0, 0, "0"},   {-0.4, 0, "0"},    {-0.04, 1, "0.0"}, {-0.0, 1, "0.0"},
        {166.666, 0, "167"}, {-30, 1, "-30.0"}, {1e6, 0, "1000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(FormatGeneral(120), "120");
    EXPECT_EQ(FormatGeneral(150.25), "150.25");
}

}  // namespace
}  // namespace sorvane
