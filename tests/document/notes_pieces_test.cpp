// The note sections are read in pieces on the task threads, in any order;
// the document and the fault it names must be those of one pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "document/notes.h"
#include "document/read_error.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "support/task_runners.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

using testing::TRunner;

// What a load leaves: each entry of the list as one line, the warnings, the
// bytes Save writes; or the fault.
struct TOutcome {
    std::vector<std::string> Entries;
    std::vector<std::string> Events;
    std::string Saved;
    bool Refused = false;
    int Line = 0;
    std::string Key, Value, Message;
};

std::string Described(const TUtauNote* n) {
    if (n == nullptr) return "(empty)";
    std::ostringstream s;
    s << n->SectionName() << " lyric=" << n->Lyric << " len=" << n->Length << " tempo=" << n->Tempo
      << " tick=" << n->StartTick << " ms=" << n->StartMs << " pre=" << n->PreUtterance
      << " ovl=" << n->VoiceOverlap << " fit=" << n->EffPreUtterance << "/" << n->EffVoiceOverlap
      << " sound=" << n->Envelope[3].Time << ".." << n->Envelope[6].Time << " num=" << n->NoteNum << " points=" << n->Portamento.Points.size()
      << " pbw=" << n->RawPBW() << " header=" << n->SectionHeaderRaw();
    return s.str();
}

TOutcome LoadWith(TRunner Runner, std::size_t PieceSections, const std::string& Bytes, int ScanDepth = 8) {
    const testing::TScopedRunner runner(Runner);
    testing::TTempDir dir;
    testing::TRecordingUi ui;
    testing::TPlatformDecoder decoder;
    TUtauNotes notes(ui, decoder);
    notes.FilePath = dir.Write("plugin.tmp", Bytes);
    notes.PieceSections = PieceSections;
    notes.Voicebank.ScanLimits.Depth = ScanDepth;
    TOutcome out;
    try {
        notes.Load();
        for (const TUtauNote* n : notes.NoteList) out.Entries.push_back(Described(n));
        out.Saved = notes.SaveToBytes();
    } catch (const ReadError& e) {
        out.Refused = true;
        out.Line = e.Line;
        out.Key = e.Key;
        out.Value = e.Value;
        out.Message = e.what();
        // the path differs between the two folders
        for (std::size_t at; (at = out.Message.find(notes.FilePath)) != std::string::npos;) {
            out.Message.replace(at, notes.FilePath.size(), "plugin.tmp");
        }
        EXPECT_TRUE(notes.NoteList.empty());
    }
    out.Events = ui.Events;
    return out;
}

struct TPieces {
    const char* Name;
    TRunner Runner;
    std::size_t PieceSections;
};

class LoadInPiecesTest : public ::testing::TestWithParam<TPieces> {
protected:
    TOutcome Split(const std::string& Bytes) { return LoadWith(GetParam().Runner, GetParam().PieceSections, Bytes); }
    static TOutcome OnePass(const std::string& Bytes) { return LoadWith(TRunner::None, 1000, Bytes); }
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Notes that take their tempo from the note before (Tempo=0, no Tempo line),
// a section longer than a piece of lines, context notes at both ends, lookups in the voicebank named in the setting
// section, curves read from the bytes and (Shift_JIS digit) from the text.
std::string LinkedSong() {
    const std::string bank = (std::filesystem::u8path(SORVANE_FIXTURES) / "voice" / "tiny").u8string();
    return Lines({"[#SETTING]", "Tempo=120", "VoiceDir=" + bank,
                  "[#PREV]", "Length=480", "Lyric=\x82\xa0", "NoteNum=60",
                  "[#0000]", "Length=240", "Lyric=\x82\xa0", "NoteNum=64", "PBS=-40;0", "PBW=80,20", "PBY=0,5",
                  "[#0001]", "Length=480", "Tempo=150", "Lyric=a", "PreUtterance=7", "Flags=g-5", "Modulation=0",
                  "Intensity=100", "Flags=B50", "StartPoint=0", "Flags=H0", "Velocity=100", "Flags=Y0",
                  "Label=a long section, beyond a piece of lines", "PBS=-5;0", "PBW=30", "PBY=2", "PBM=r",
                  "[#0002]", "Length=120", "Tempo=0", "Lyric=\x82\xf1", "PBS=-20;1", "PBW=40", "PBY=\x82\x51",
                  "[#0003]", "Length=960", "NoteNum=60", "Lyric=\x82\xa0",
                  "[#\x82\xa0]", "Length=30", "Lyric=R",
                  "[#NEXT]", "Length=480", "Lyric=\x82\xa0"});
}

TEST_P(LoadInPiecesTest, ReadsWhatOnePassReads) {
    const TOutcome one = OnePass(LinkedSong());
    const TOutcome split = Split(LinkedSong());
    ASSERT_FALSE(one.Refused) << one.Message;
    ASSERT_FALSE(split.Refused) << split.Message;
    ASSERT_EQ(split.Entries.size(), one.Entries.size());
    for (std::size_t i = 0; i < one.Entries.size(); ++i) EXPECT_EQ(split.Entries[i], one.Entries[i]) << i;
    EXPECT_EQ(split.Saved, one.Saved);
    EXPECT_EQ(split.Events, one.Events);
    // the one pass itself: tempo and timing carried from note to note
    ASSERT_EQ(one.Entries.size(), 7u);
    EXPECT_NE(one.Entries[1].find("pre=44 ovl=4"), std::string::npos) << one.Entries[1];
    EXPECT_NE(one.Entries[2].find("tempo=150"), std::string::npos) << one.Entries[2];
    EXPECT_NE(one.Entries[2].find("pre=7"), std::string::npos) << one.Entries[2];
    EXPECT_NE(one.Entries[3].find("tempo=150 tick=720"), std::string::npos) << one.Entries[3];
    EXPECT_NE(one.Entries[3].find("points=2"), std::string::npos) << one.Entries[3];
}

TEST_P(LoadInPiecesTest, NamesTheFirstFaultInReadingOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int line;  // of the fault one pass names; 0: the load ends with a warning
    };
    const Case cases[] = {
        {"two numbers that do not convert: the earlier note's",
         {"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "[#0001]", "Length=x", "Lyric=b", "[#0002]", "Lyric=c",
          "[#0003]", "NoteNum=y"},
         6},
        {"a fault in the last line of a section before one in the first line of the next",
         {"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "Intensity=1.5", "[#0001]", "Length=x"}, 5},
        {"a note without tempo before a later note's bad number",
         {"[#SETTING]", "VoiceDir=", "[#0000]", "Lyric=a", "[#0001]", "Tempo=120", "Length=x"}, 3},
        {"a context note inside the selection before a later bad number",
         {"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "[#PREV]", "Lyric=b", "[#0001]", "Velocity=z"}, 5},
        {"a damaged header ends the reading: the faults after it do not count",
         {"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "[#0001", "Length=x", "[#0002]", "Length=y"}, 0},
        {"a fault before a damaged header counts",
         {"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "[#0001]", "Moduration=q", "[#0002", "Length=y"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TOutcome one = OnePass(Lines(c.lines));
        const TOutcome split = Split(Lines(c.lines));
        EXPECT_EQ(one.Refused, c.line != 0);
        EXPECT_EQ(one.Line, c.line);
        EXPECT_EQ(split.Refused, one.Refused);
        EXPECT_EQ(split.Line, one.Line);
        EXPECT_EQ(split.Key, one.Key);
        EXPECT_EQ(split.Value, one.Value);
        EXPECT_EQ(split.Message, one.Message);
        EXPECT_EQ(split.Entries, one.Entries);
        EXPECT_EQ(split.Events, one.Events);
    }
}

// The notes are chained while [#SETTING] is still being read: a note
// without a tempo takes the one its last Tempo line gives.
TEST_P(LoadInPiecesTest, ANoteWithoutTempoTakesTheLastTempoLineOfTheSettings) {
    const std::string bank = (std::filesystem::u8path(SORVANE_FIXTURES) / "voice" / "tiny").u8string();
    const TOutcome out = Split(Lines({"[#SETTING]", "Tempo=90", "VoiceDir=" + bank, "Tempo=150", "[#0000]",
                                      "Length=480", "Lyric=a", "[#0001]", "Length=480", "Lyric=a"}));
    ASSERT_FALSE(out.Refused) << out.Message;
    ASSERT_EQ(out.Entries.size(), 4u);
    EXPECT_NE(out.Entries[2].find("tempo=150 tick=480 ms=400"), std::string::npos) << out.Entries[2];
}

// The voicebank is read while the sections are; what goes wrong is said as
// a reading of the file from its top says it: the voicebank's fault before
// any of a later [#SETTING] line or of a section, its warning before those.
TEST_P(LoadInPiecesTest, SaysWhatTheVoicebankFindsBeforeWhatTheLinesAfterItFind) {
    testing::TTempDir banks;
    banks.Write("cut/oto.ini", "a.wav=a,0,0,0,30,5\r\n");
    banks.Write("cut/sub/oto.ini", "b.wav=b,0,0,0,40,6\r\n");  // below a scan depth of 0
    banks.Write("bad/oto.ini", "a.wav=a,0,0,0,30,5\r\nb.wav=b,0,0,0,zz,6\r\n");
    const std::string cut = "VoiceDir=" + (banks.Path / "cut").u8string();
    const std::string bad = "VoiceDir=" + (banks.Path / "bad").u8string();
    const std::string scanCut = "warn:音源フォルダ";
    const std::string noNotes = "warn:音符が見つかりません。";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool bankFault;  // refused with line 2 of bad/oto.ini
        int line;        // else the line refused, 0 for none
        std::vector<std::string> events;  // the start of each
    };
    const Case cases[] = {
        {"a voicebank fault before a later Tempo fault and a section's",
         {"[#SETTING]", bad, "Tempo=x", "[#0000]", "Length=y"}, true, 0, {}},
        {"a voicebank fault before a damaged header's warning",
         {"[#SETTING]", "Tempo=120", bad, "[#0000]", "Lyric=a", "[#0001"}, true, 0, {}},
        {"a cut scan's warning before a later Tempo fault",
         {"[#SETTING]", cut, "Tempo=x", "[#0000]", "Length=y"}, false, 3, {scanCut}},
        {"a cut scan's warning before a section's fault",
         {"[#SETTING]", "Tempo=120", cut, "[#0000]", "Lyric=a", "[#0001]", "Length=y"}, false, 7, {scanCut}},
        {"a cut scan's warning before a damaged header's",
         {"[#SETTING]", "Tempo=120", cut, "[#0000]", "Lyric=a", "[#0001"}, false, 0, {scanCut, noNotes}},
        {"a Tempo fault before the voicebank of a later line is read",
         {"[#SETTING]", "Tempo=x", bad, "[#0000]", "Lyric=a"}, false, 2, {}},
        {"two VoiceDir lines: the first bank's warning, then the second one's fault",
         {"[#SETTING]", cut, "Tempo=120", bad, "[#0000]", "Length=y"}, true, 0, {scanCut}},
        {"two VoiceDir lines each read: both warnings, then the section's fault",
         {"[#SETTING]", cut, cut, "Tempo=120", "[#0000]", "Length=y"}, false, 6, {scanCut, scanCut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TOutcome out = LoadWith(GetParam().Runner, GetParam().PieceSections, Lines(c.lines), 0);
        EXPECT_TRUE(out.Refused || (!c.bankFault && c.line == 0));
        if (c.bankFault) {
            EXPECT_EQ(out.Line, 2);
            EXPECT_NE(out.Message.find("oto.ini"), std::string::npos) << out.Message;
        } else {
            EXPECT_EQ(out.Line, c.line) << out.Message;
        }
        ASSERT_EQ(out.Events.size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) EXPECT_EQ(out.Events[i].rfind(c.events[i], 0), 0u) << out.Events[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, LoadInPiecesTest,
                         ::testing::Values(TPieces{"OnePass", TRunner::None, 1000},
                                           TPieces{"SectionsReversed", TRunner::Reversed, 1},
                                           TPieces{"PairsReversed", TRunner::Reversed, 2},
                                           TPieces{"SectionsOnThreads", TRunner::Threads, 1},
                                           TPieces{"TriplesOnThreads", TRunner::Threads, 3}),
                         [](const ::testing::TestParamInfo<TPieces>& p) { return std::string(p.param.Name); });

}  // namespace
}  // namespace sorvane
