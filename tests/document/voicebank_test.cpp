#include "document/voicebank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "document/parallel_tasks.h"
#include "document/read_error.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "support/task_runners.h"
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
    for (std::size_t i = 0; i < bank.GenonCount(); ++i) names.push_back(bank.Genon(i).FileName);
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "", "_か.wav", "あ_E4.wav", "sub\\b.wav", "sub\\a.wav",
                                               "弱\\c.wav"}));
    EXPECT_EQ(bank.Genon(0).Alias, "あ");
    EXPECT_EQ(bank.Genon(0).PreUtterance, 50);
    EXPECT_EQ(bank.Genon(0).VoiceOverlap, 15);
    EXPECT_EQ(bank.PreFixes[60].Suffix, "↑");
    EXPECT_EQ(bank.PreFixes[61].Prefix, "pre");
    EXPECT_GT(Ui.Pumps, 0) << "the window is kept responsive during the scan";
    EXPECT_TRUE(Ui.Events.empty()) << "the whole bank is read";
}

TEST_F(VoicebankTest, AScanStopsBelowItsDepthAndAfterItsFoldersAndSaysSo) {
    std::string deep = "bank";
    for (int depth = 1; depth <= 9; ++depth) {
        deep += "/d" + std::to_string(depth);
        Dir.Write(deep + "/oto.ini", "deep" + std::to_string(depth) + ".wav=d" + std::to_string(depth) + ",,,,,\r\n");
    }
    TVoicebank bank = Loaded(Root);
    EXPECT_EQ(bank.FindGenon("d8").FileName, "d1\\d2\\d3\\d4\\d5\\d6\\d7\\d8\\deep8.wav") << "eight folders down";
    EXPECT_TRUE(bank.FindGenon("d9").FileName.empty()) << "the ninth is not entered";
    EXPECT_EQ(bank.FindGenon("う").FileName, "弱\\c.wav") << "the scan goes on beside the deep branch";
    ASSERT_EQ(Ui.Events.size(), 1u);
    EXPECT_NE(Ui.Events[0].find("打ち切りました"), std::string::npos) << Ui.Events[0];

    Ui.Events.clear();
    bank.ScanLimits.Folders = 2;  // the root and "d1"
    bank.Load(Root, Decoder, Ui);
    EXPECT_TRUE(bank.FindGenon("d2").FileName.empty());
    EXPECT_TRUE(bank.FindGenon("う").FileName.empty()) << "nothing after the last folder it may take";
    EXPECT_EQ(bank.FindGenon("d1").FileName, "d1\\deep1.wav");
    EXPECT_EQ(Ui.Events.size(), 1u);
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
        ASSERT_EQ(bank.GenonCount(), 7u) << dir;
        EXPECT_EQ(bank.Genon(4).FileName, "sub\\b.wav") << dir;
    }
}

TEST_F(VoicebankTest, MissingFolderLeavesTablesEmpty) {
    EXPECT_EQ(Loaded(Root + "/nothing-here").GenonCount(), 0u);
    EXPECT_EQ(Loaded("").GenonCount(), 0u);
}

#ifndef _WIN32
TEST_F(VoicebankTest, FollowsEveryRealFolderOnce) {
    fs::create_directory_symlink("..", Dir.Path / "bank" / "sub" / "loop");   // back to the root
    fs::create_directory_symlink("sub", Dir.Path / "bank" / "again");        // a second way into sub
    const TVoicebank bank = Loaded(Root);
    EXPECT_EQ(bank.GenonCount(), 7u);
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

// The files and pieces of a bank may be parsed in any order, on any thread;
// what the bank holds and which fault it names must be those of one pass.
using testing::TRunner;
struct TSplit {
    const char* Name;
    TRunner Runner;
    std::size_t PieceBytes;
};

class VoicebankSplitTest : public VoicebankTest, public ::testing::WithParamInterface<TSplit> {
protected:
    void SetUp() override {
        VoicebankTest::SetUp();
        testing::UseRunner(GetParam().Runner);
    }
    void TearDown() override { SetTaskRunner(nullptr, 1); }
    TVoicebank Split(const std::string& voiceDir) {
        TVoicebank bank;
        bank.PieceBytes = GetParam().PieceBytes;
        bank.Load(voiceDir, Decoder, Ui);
        return bank;
    }
    // The path a fault names, in the form the scan builds it.
    std::string Bad(const std::string& relative) {
        return (fs::u8path(Root) / fs::u8path(relative)).make_preferred().u8string();
    }
};

// Eight lines: a twin of alias "dup" in lines 2 and 7, and of file name
// "twin.wav" in lines 3 and 8; "sub" repeats the alias.
const char* const kTwins =
    "a.wav=one,0,0,0,1,1\r\n"
    "b.wav=dup,0,0,0,2,2\r\n"
    "twin.wav=t1,0,0,0,3,3\r\n"
    "\r\n"
    "c.wav=\x82\xA9,0,0,0,4,4\r\n"
    "d.wav=four,0,0,0,5,5\r\n"
    "e.wav=dup,0,0,0,6,6\r\n"
    "twin.wav=t2,0,0,0,7,7\r\n";

TEST_P(VoicebankSplitTest, HoldsWhatOnePassReadsAndTheFirstMatchWins) {
    Dir.Write("bank/oto.ini", kTwins);
    Dir.Write("bank/sub/oto.ini", "dup.wav=dup,0,0,0,9,9\ntwin.wav=zz,0,0,0,9,9");
    Dir.Write("bank/sub/deeper/oto.ini", std::string(kTwins) + "last.wav=last,1,2,3,4,5");
    TVoicebank one;
    one.Load(Root, Decoder, Ui);
    const TVoicebank bank = Split(Root);
    ASSERT_EQ(bank.GenonCount(), one.GenonCount());
    for (std::size_t i = 0; i < one.GenonCount(); ++i) {
        EXPECT_EQ(bank.Genon(i).FileName, one.Genon(i).FileName) << i;
        EXPECT_EQ(bank.Genon(i).Alias, one.Genon(i).Alias) << i;
        EXPECT_EQ(bank.Genon(i).PreUtterance, one.Genon(i).PreUtterance) << i;
    }
    EXPECT_EQ(bank.FindGenon("dup").FileName, "b.wav");
    EXPECT_EQ(bank.FindGenon("twin").PreUtterance, 3) << "by file name: line 3, not line 8";
    EXPECT_EQ(bank.FindGenon("か").FileName, "c.wav");
    EXPECT_EQ(bank.FindGenon("last").FileName, "sub\\deeper\\last.wav");
    EXPECT_EQ(bank.FindGenon("sub\\deeper\\twin").PreUtterance, 3);
}

// A bank large enough for parts of the index, whose aliases and file names
// all crowd into one part of it (as a hostile bank's could), with twins
// later: every name is found, at its first entry.
TEST_P(VoicebankSplitTest, NamesThatCrowdIntoOnePartOfTheIndexAreAllFound) {
    TFirstMatchIndex parts;
    parts.Prepare(5000, TaskThreads());
    const auto crowded = [&parts](const std::string& start) {
        std::vector<std::string> names;
        for (int i = 0; names.size() < 4100; ++i) {
            std::string name = start + std::to_string(i);
            if (parts.PartOf(TFirstMatchIndex::HashOf(name)) == 0) names.push_back(std::move(name));
        }
        return names;
    };
    const std::vector<std::string> aliases = crowded("a");
    const std::vector<std::string> stems = crowded("s");
    std::string oto;
    for (std::size_t i = 0; i < 4100; ++i) oto += stems[i] + ".wav=" + aliases[i] + ",0,0,0,1,1\n";
    for (std::size_t i = 0; i < 900; ++i) oto += stems[i] + ".wav=" + aliases[i] + ",0,0,0,2,2\n";
    Dir.Write("bank/oto.ini", oto);
    const TVoicebank bank = Split(Root);
    for (std::size_t i = 0; i < 4100; ++i) {
        ASSERT_EQ(bank.Values(aliases[i]).PreUtterance, 1) << aliases[i];
        ASSERT_EQ(bank.FindGenon(stems[i]).PreUtterance, 1) << stems[i];
    }
    EXPECT_EQ(bank.FindGenon(aliases[7]).FileName, stems[7] + ".wav");
}

TEST_P(VoicebankSplitTest, NamesTheFirstFaultInReadingOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string file;
        int line;
        std::string key;
        std::string value;
        std::string message;  // checked when given
    };
    const std::string lines = "a.wav=a,1,2,3,4,5\r\nb.wav=b,1,2,3,4,5\r\n";
    const Case cases[] = {
        {"in two files: the earlier file's",
         {{"oto.ini", lines + "c.wav=c,1,2,3,x,5\r\n"}, {"sub/oto.ini", "d.wav=d,y,2,3,4,5\r\n"}},
         "oto.ini", 3, "PreUtterance", "x", ""},
        {"in two lines of one file: the earlier line's",
         {{"sub/oto.ini", lines + "c.wav=c,1,2,3,4,-1000000001\r\n" + lines + "d.wav=d,z,2,3,4,5\r\n"}},
         "sub/oto.ini", 3, "VoiceOverlap", "-1000000001", ""},
        {"a line no Shift_JIS before a number in an earlier line: the whole file is decoded first",
         {{"oto.ini", "c.wav=c,1,2,3,x,5\r\n" + lines + "\x82=\r\n"}},
         "oto.ini", 4, "", "", ""},
        {"the message",
         {{"sub/oto.ini", "b.wav=い,1,2,3,60,25\r\nb.wav=い,1,2,3,6e9,25\r\n"}},
         "sub/oto.ini", 2, "PreUtterance", "6e9",
         "\"" + Bad("sub/oto.ini") + "\" の 2 行目: PreUtterance の値 \"6e9\" は範囲外です。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [file, bytes] : c.files) Dir.Write("bank/" + file, bytes);
        try {
            Split(Root);
            ADD_FAILURE() << "loaded";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.File, Bad(c.file));
            EXPECT_EQ(e.Line, c.line);
            EXPECT_EQ(e.Key, c.key);
            EXPECT_EQ(e.Value, c.value);
            if (!c.message.empty()) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
        fs::remove_all(Dir.Path / "bank");  // a fresh copy of the bank for the next case
        VoicebankTest::SetUp();
    }
}

// The prefix.map is read beside the oto.ini files: a fault in it still ends
// the load after the warning of a scan cut short, and an oto.ini fault still
// comes first. A bank whose load stopped finds nothing.
TEST_P(VoicebankSplitTest, AFaultOfThePrefixMapFollowsTheScanWarningAndTheOtoIniFaults) {
    struct Case {
        const char* what;
        std::string oto;
        std::string file;  // the fault names
        int line;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"the prefix.map's", "a.wav=a,1,2,3,4,5\r\nb.wav=b,1,2,3,4,5\r\n", "prefix.map", 2, 1},
        {"an oto.ini's first", "a.wav=a,1,2,3,4,5\r\nb.wav=b,1,2,3,x,5\r\n", "oto.ini", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVoicebank bank;
        bank.PieceBytes = GetParam().PieceBytes;
        bank.ScanLimits.Depth = 1;
        fs::remove(Dir.Path / "bank" / "prefix.map");
        Dir.Write("bank/oto.ini", "a.wav=a,1,2,3,4,5\r\nb.wav=b,1,2,3,4,5\r\n");
        bank.Load(Root, Decoder, Ui);  // tables of the same size go before
        ASSERT_TRUE(bank.Values("a").Found);
        Dir.Write("bank/prefix.map", "C4\t\tx\nD4\t\t\x82\n");  // a lead byte without its trail byte
        Dir.Write("bank/d1/d2/oto.ini", "deep.wav=deep,,,,,\r\n");
        Dir.Write("bank/oto.ini", c.oto);
        Ui.Events.clear();
        try {
            bank.Load(Root, Decoder, Ui);
            ADD_FAILURE() << "loaded";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.File, Bad(c.file));
            EXPECT_EQ(e.Line, c.line);
        }
        ASSERT_EQ(Ui.Events.size(), c.warnings);
        if (c.warnings != 0) {
            EXPECT_NE(Ui.Events[0].find("打ち切りました"), std::string::npos) << Ui.Events[0];
        }
        EXPECT_TRUE(bank.FindGenon("a").FileName.empty());
        EXPECT_FALSE(bank.Values("a").Found);
        EXPECT_TRUE(bank.PreFixes[60].Suffix.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, VoicebankSplitTest,
                         ::testing::Values(TSplit{"OnePass", TRunner::None, 32 * 1024},
                                           TSplit{"LinesReversed", TRunner::Reversed, 1},
                                           TSplit{"PiecesReversed", TRunner::Reversed, 40},
                                           TSplit{"LinesOnThreads", TRunner::Threads, 1},
                                           TSplit{"PiecesOnThreads", TRunner::Threads, 40}),
                         [](const ::testing::TestParamInfo<TSplit>& p) { return std::string(p.param.Name); });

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
