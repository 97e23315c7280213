#include "document/text_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/read_error.h"
#include "support/platform_decoder.h"

namespace sorvane {
namespace {

TTextFile Decoded(const std::string& bytes) {
    const testing::TPlatformDecoder decoder;
    return DecodeTextFile("f.ini", bytes, decoder);
}

std::vector<std::string> TextsOf(const TTextFile& file) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < file.LineCount(); ++i) texts.emplace_back(file.Text(i));
    return texts;
}

TEST(DecodeTextFile, SplitsAtEveryLineBreakAndKeepsTheBytes) {
    // ソ and 表 end in 0x5C, a backslash in ASCII; ｱ is one byte; the breaks are CR LF, CR and LF
    const std::string bytes = "a\x83\x5C\x95\x5C\\b\r\n\xB1=1\r\rx\nlast";
    const TTextFile file = Decoded(bytes);
    EXPECT_EQ(file.Encoding, TTextEncoding::ShiftJis);
    EXPECT_EQ(TextsOf(file), (std::vector<std::string>{"aソ表\\b", "ｱ=1", "", "x", "last"}));
    EXPECT_EQ(file.Line(0).Raw, "a\x83\x5C\x95\x5C\\b");
    EXPECT_EQ(file.Line(1).Number, 2);
    EXPECT_EQ(file.Line(4).Raw, "last");
}

TEST(DecodeTextFile, NamesTheFirstLineThatIsNoShiftJis) {
    struct Case {
        std::string bytes;
        int line;
    };
    const Case cases[] = {
        {"ok\r\n\x82\xA0\r\nbad\x82\r\nalso bad\x82\r\n", 3},  // a lead byte before the line break
        {"ok\r\n\x82\xA0\r\nend\x82", 3},                       // a lead byte at the end of the file
        {"\x82\x20\r\n", 1},                                      // a trail byte that is none
    };
    for (const Case& c : cases) {
        try {
            Decoded(c.bytes);
            ADD_FAILURE() << "decoded line " << c.line;
        } catch (const ReadError& e) {
            EXPECT_EQ(e.Line, c.line);
            EXPECT_EQ(e.File, "f.ini");
        }
    }
}

TEST(DecodeTextFile, TakesUtf8WithAByteOrderMarkAsItIs) {
    const TTextFile file = Decoded("\xEF\xBB\xBF[#SETTING]\r\nLyric=あ\r\n");
    EXPECT_TRUE(file.HadBom);
    EXPECT_EQ(file.Encoding, TTextEncoding::Utf8);
    EXPECT_EQ(TextsOf(file), (std::vector<std::string>{"[#SETTING]", "Lyric=あ"}));
    EXPECT_EQ(file.Line(1).Raw, "Lyric=あ");
}

TEST(DecodeTextFile, LinesStayValidWhenTheFileIsMoved) {
    // short texts live inside a string object itself; the lines must not point there
    std::vector<TTextFile> files;
    files.push_back(Decoded("a\r\nb"));
    files.push_back(Decoded("\x82\xA0"));
    files.reserve(64);
    EXPECT_EQ(TextsOf(files[0]), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(TextsOf(files[1]), (std::vector<std::string>{"あ"}));
}

}  // namespace
}  // namespace sorvane
