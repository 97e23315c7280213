#include "document/text_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "document/parallel_tasks.h"
#include "document/read_error.h"
#include "platform/thread_tasks.h"
#include "support/platform_decoder.h"

namespace sorvane {
namespace {

TTextFile Decoded(const std::string& bytes, std::size_t pieceBytes = kTextPieceBytes) {
    const testing::TPlatformDecoder decoder;
    auto kept = std::make_shared<const std::string>(bytes);
    return DecodeTextFile("f.ini", TFileView{kept, *kept}, decoder, false, pieceBytes);
}

// How the pieces of a file are run: in order on this thread, in reverse
// order, and on threads.
struct TPieceRun {
    const char* Name;
    TTaskRunner Runner;
    std::size_t PieceBytes;
};

std::vector<TPieceRun> PieceRuns() {
    const TTaskRunner reversed = [](std::size_t count, const TTask& task) {
        for (std::size_t i = count; i-- > 0;) task(i);
    };
    return {{"whole", nullptr, kTextPieceBytes},     {"lines", nullptr, 1},
            {"reversed lines", reversed, 1},        {"reversed pieces", reversed, 40},
            {"pieces on threads", &RunTasksOnThreads, 7}};
}

struct TUsingRunner {
    explicit TUsingRunner(const TPieceRun& run) { SetTaskRunner(run.Runner, run.Runner ? 4 : 1); }
    ~TUsingRunner() { SetTaskRunner(nullptr, 1); }
};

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

// What the lines must be: the bytes split one line at a time, each line with
// non-ASCII bytes converted on its own.
void ExpectLinesOfAOneLineAtATimeSplit(const std::string& bytes, const TTextFile& file) {
    const testing::TPlatformDecoder decoder;
    std::size_t index = 0;
    ForEachLine(bytes, [&](std::size_t at, std::size_t size) {
        const std::string raw = bytes.substr(at, size);
        ASSERT_LT(index, file.LineCount()) << "too few lines";
        const TTextLine line = file.Line(index);
        EXPECT_EQ(line.Raw, raw) << "line " << index + 1;
        if (HasNonAscii(raw)) {
            EXPECT_EQ(line.Text, decoder.Cp932ToUtf8(raw)) << "line " << index + 1;
        } else {
            EXPECT_EQ(line.Text.data(), line.Raw.data()) << "an ASCII line is its bytes, line " << index + 1;
            EXPECT_EQ(line.Text.size(), line.Raw.size());
        }
        ++index;
    });
    EXPECT_EQ(file.LineCount(), index);
}

TEST(DecodeTextFile, FindsTheLinesOfALineByLineSplitAcrossEveryPlaceInItsBlocks) {
    // bytes are looked at 64 (or 8) at a time: breaks, CR LF pairs and
    // two-byte characters fall on every side of those edges
    std::vector<std::string> texts = {
        std::string(63, 'a') + "\r\nb",        std::string(63, 'a') + "\r",
        std::string(64, 'a') + "\n",            std::string(62, 'a') + "\r\r\n\n",
        std::string(63, 'a') + "\x82\xA0\r\n", std::string(127, '=') + "\n\r\x82\xA0",
        "\r\n",                                "\n",
        "\r",                                   "",
    };
    std::mt19937 random(13);
    const std::string pieces[] = {"a", "Lyric=", "\r", "\n", "\r\n", "\x82\xA0", "\x83\x5C", "\xB1", std::string(40, 'x')};
    for (int i = 0; i < 400; ++i) {
        std::string text;
        const int count = static_cast<int>(random() % 60);
        for (int k = 0; k < count; ++k) text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
    }
    for (const TPieceRun& run : PieceRuns()) {
        SCOPED_TRACE(run.Name);
        const TUsingRunner using_(run);
        for (const std::string& text : texts) {
            SCOPED_TRACE(::testing::PrintToString(text));
            ExpectLinesOfAOneLineAtATimeSplit(text, Decoded(text, run.PieceBytes));
            const TTextFile utf8 = Decoded("\xEF\xBB\xBF" + text, run.PieceBytes);  // every line its bytes
            ASSERT_EQ(utf8.LineCount(), Decoded(text).LineCount());
            for (std::size_t line = 0; line < utf8.LineCount(); ++line)
                EXPECT_EQ(utf8.Text(line), utf8.Line(line).Raw);
        }
    }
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
        {"\x82\xA0\r\nok\n\x82\xA0\r\nx\x82\r\n\x82\r\n", 4},           // good pieces before the bad ones
    };
    for (const TPieceRun& run : PieceRuns()) {
        SCOPED_TRACE(run.Name);
        const TUsingRunner using_(run);
        for (const Case& c : cases) {
            try {
                Decoded(c.bytes, run.PieceBytes);
                ADD_FAILURE() << "decoded line " << c.line;
            } catch (const ReadError& e) {
                EXPECT_EQ(e.Line, c.line);
                EXPECT_EQ(e.File, "f.ini");
                EXPECT_EQ(std::string(e.what()), "\"f.ini\" の " + std::to_string(c.line) + " 行目は Shift_JIS の文字として読めません。");
            }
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
