/*
 * Holds CountLines to the same line rules as ForEachLine, first on fixed texts with known counts
 * and then on random bytes. ForEachLine serves as the reference in the random part, so the fixed
 * counts are what would show both being wrong in the same way.
 */
#include "document/line_count.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/text_decoder.h"

namespace sorvane {
namespace {

std::size_t LinesOf(std::string_view bytes) {
    std::size_t lines = 0;
    ForEachLine(bytes, [&](std::size_t, std::size_t) { ++lines; });
    return lines;
}

TEST(CountLines, CountsTheLinesForEachLineFinds) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t lines;
    };
    // A break ends a line and does not open another, so "ab\r" is one line. In "a\r\r\nb" the
    // first CR ends "a", the CR LF ends an empty line, and "b" is the third.
    const Case cases[] = {
        {"nothing", "", 0},
        {"one line without a break", "a.wav=a,1", 1},
        {"CR LF, LF and a lone CR", "a\r\nb\nc\rd", 4},
        {"empty lines", "\n\n\r\n\r\r", 5},
        {"a CR LF is one break", "1234567\r\n89", 2},
        {"a CR before another CR", "a\r\r\nb", 3},
        {"a break only at the end", "12345678123456781234\r\n", 1},
        {"a CR at the very end", "ab\r", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountLines(c.bytes), c.lines) << c.what;
        EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.what;
    }
}

TEST(CountLines, AgreesWithForEachLineOnRandomBreaks) {
    std::mt19937 random(13);
    // Half the choices are breaks, so CR and LF often meet; '\x82' adds a byte with its high bit
    // set.
    const char alphabet[] = {'\r', '\n', 'a', '\x82'};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 40, ' ');
        for (char& c : bytes) c = alphabet[random() % 4];
        const std::string_view view(bytes);
        ASSERT_EQ(CountLines(view), LinesOf(view)) << testing::PrintToString(std::string(view));
    }
}

}  // namespace
}  // namespace sorvane
