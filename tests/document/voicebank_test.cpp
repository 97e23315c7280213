#include "document/voicebank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "document/read_error.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;

// tests/fixtures/voice/tiny: oto.ini (Shift_JIS) with a blank line, an empty
// alias and a pitch-suffixed alias; sub/oto.ini (UTF-8 with BOM) repeating
// alias あ; 弱/oto.ini in a folder with a Japanese name; prefix.map with
// suffix ↑ for C4 and E4, an out-of-range G#8 and a one-part line.
class VoicebankTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::u8path(SORVANE_FIXTURES) / "voice" / "tiny", Dir.Path / "bank", fs::copy_options::recursive);
        Root = (Dir.Path / "bank").u8string();
    }
    TVoicebank Loaded(const std::string& voiceDir) {
        TVoicebank bank;
        bank.Load(voiceDir, Decoder, Ui);
        return bank;
    }

    testing::TTempDir Dir;
    testing::TRecordingUi Ui;
    testing::TPlatformDecoder Decoder;
    std::string Root;
};

TEST_F(VoicebankTest, ReadsTheTreeInSortedDepthFirstOrder) {
    const TVoicebank bank = Loaded(Root);
    std::vector<std::string> names;
    for (const TGenon& g : bank.Genons) names.push_back(g.FileName);
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "", "_か.wav", "あ_E4.wav", "sub\\b.wav", "sub\\a.wav",
                                               "弱\\c.wav"}));
    EXPECT_EQ(bank.Genons[0].Offset, 10);
    EXPECT_EQ(bank.Genons[0].Cutoff, -30);
    EXPECT_EQ(bank.PreFixes[60].Suffix, "↑");
    EXPECT_EQ(bank.PreFixes[61].Prefix, "pre");
    EXPECT_GT(Ui.Pumps, 0) << "the window is kept responsive during the scan";
}

TEST_F(VoicebankTest, LookupsReturnTheFirstMatch) {
    const TVoicebank bank = Loaded(Root);
    struct Case {
        std::string lyric;
        int noteNum;
        double pre, overlap;
        std::string fileName;
    };
    const Case cases[] = {
        {"あ", 60, 44, 4, "あ_E4.wav"},  // C4 maps あ to あ↑ first
        {"あ", 62, 50, 15, "a.wav"},     // no row for D4; the root's あ comes before sub's
        {"あ", 200, 50, 15, "a.wav"},    // outside the map's range
        {"い", 61, 60, 25, "sub\\b.wav"},  // preい is no alias: falls back on い
        {"う", 60, 70, 30, "弱\\c.wav"},
        {"_か", 60, 8, 9, "_か.wav"},      // a file name without extension
        {"sub\\b", 0, 60, 25, "sub\\b.wav"},
        {"ん", 60, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const TGenon g = bank.FindGenonForNote(c.lyric, c.noteNum);
        EXPECT_EQ(g.PreUtterance, c.pre) << c.lyric << " " << c.noteNum;
        EXPECT_EQ(g.VoiceOverlap, c.overlap) << c.lyric << " " << c.noteNum;
        EXPECT_EQ(g.FileName, c.fileName) << c.lyric << " " << c.noteNum;
    }
    EXPECT_EQ(bank.FindGenon("_か").Alias, "_か") << "a match by file name takes the lyric as alias";
}

TEST_F(VoicebankTest, AcceptsEitherSlashAndATrailingOne) {
    std::string other = Root;
    std::replace(other.begin(), other.end(), '/', '\\');
    for (const std::string& dir : {other, Root + "/", other + "\\"}) {
        const TVoicebank bank = Loaded(dir);
        ASSERT_EQ(bank.Genons.size(), 7u) << dir;
        EXPECT_EQ(bank.Genons[4].FileName, "sub\\b.wav") << dir;
    }
}

TEST_F(VoicebankTest, MissingFolderLeavesTablesEmpty) {
    EXPECT_TRUE(Loaded(Root + "/nothing-here").Genons.empty());
    EXPECT_TRUE(Loaded("").Genons.empty());
}

#ifndef _WIN32
TEST_F(VoicebankTest, FollowsEveryRealFolderOnce) {
    fs::create_directory_symlink("..", Dir.Path / "bank" / "sub" / "loop");   // back to the root
    fs::create_directory_symlink("sub", Dir.Path / "bank" / "again");        // a second way into sub
    const TVoicebank bank = Loaded(Root);
    EXPECT_EQ(bank.Genons.size(), 7u);
}
#endif

TEST_F(VoicebankTest, NumberThatDoesNotConvertIsAnError) {
    Dir.Write("bank/sub/oto.ini", "b.wav=い,1,2,x,60,25\r\n");
    try {
        Loaded(Root);
        ADD_FAILURE() << "loaded";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.Line, 1);
        EXPECT_EQ(e.Key, "Cutoff");
        EXPECT_EQ(e.Value, "x");
    }
}

TEST(ParseNoteName, ReadsLetterSharpAndOctave) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {{"C4", 60}, {"C#4", 61}, {"A4", 69}, {"B7", 107}, {"C1", 24}, {"C", 0},
                          {"C#", 0},  {"c4", 60},  {"C10", 12}, {"A#5", 82}, {"G#8", 116}};
    for (const Case& c : cases) EXPECT_EQ(ParseNoteName(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace sorvane
