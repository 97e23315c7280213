/*
 * Checks that song files of bracketed sections and Key=value lines load into a TUtauNotes list,
 * that pitch can be looked up by time, and that a save writes changes back or leaves the file as
 * it was. A typical test hands bytes to TLoadedDocument, which puts them in a file and loads it on
 * construction, then inspects or edits the notes and compares what is saved. The first and last
 * list entries are context slots, so selected notes count from 1. Refusals arrive as ReadError or
 * WriteError, milder problems as recorded Ui events. One fixture swaps the process-wide task
 * runner and puts it back.
 */
#include "document/notes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "document/file_io.h"
#include "document/native_file.h"
#include "document/parallel_tasks.h"
#include "document/read_error.h"
#include "document_fixture.h"
#include "platform/thread_tasks.h"
#include "support/read_only_folder.h"

namespace sorvane {
namespace {

using testing::CrLf;
using testing::TLoadedDocument;

const std::string kTwoNotes = CrLf({"[#SETTING]", "Tempo=120", "VoiceDir=", "[#0000]", "Length=480", "Lyric=あ",
                                    "NoteNum=60", "[#0001]", "Length=240", "Lyric=い", "NoteNum=62"});

TEST(Load, ListsSelectedNotesBetweenEmptyContextEntries) {
    TLoadedDocument d(kTwoNotes);
    TUtauNotes& n = *d.Notes;
    ASSERT_EQ(n.NoteList.size(), 4u);
    EXPECT_EQ(n.GetNote(0), nullptr);
    EXPECT_EQ(n.GetNote(3), nullptr);
    EXPECT_EQ(n.Count, 2);
    EXPECT_EQ(n.FirstNote, n.GetNote(1));
    EXPECT_EQ(n.LastNote, n.GetNote(2));
    EXPECT_EQ(n.GetNote(1)->StartMs, 0);
    EXPECT_EQ(n.GetNote(2)->StartTick, 480);
    // A beat is 480 ticks, and at tempo 120 it lasts 60000 / 120 = 500 ms, so the second note
    // starts where the first one's 480 ticks end.
    EXPECT_EQ(n.GetNote(2)->StartMs, 500);
    EXPECT_EQ(n.GetNote(2)->Lyric, "い");
    EXPECT_EQ(n.GetNote(2)->PrevNote, n.GetNote(1));
    // The list has entries 0 to 3. An empty context slot gives null, while an index past the end
    // throws, so a caller can tell the two apart.
    EXPECT_THROW(n.GetNote(4), std::out_of_range);
}

TEST(Load, PlacesContextNotesAroundTheSelection) {
    TLoadedDocument d(CrLf({"[#SETTING]", "Tempo=120", "[#PREV]", "Length=960", "Lyric=R", "Tempo=60", "[#0003]",
                            "Length=480", "Lyric=a", "NoteNum=60", "[#NEXT]", "Length=-960", "Lyric=R"}));
    TUtauNotes& n = *d.Notes;
    ASSERT_EQ(n.NoteList.size(), 3u);
    EXPECT_EQ(n.PrevContextNote, n.GetNote(0));
    EXPECT_EQ(n.NextContextNote, n.GetNote(2));
    EXPECT_EQ(n.LastNote, n.GetNote(1));
    // The selection starts at tick 0 and #PREV is placed backwards from there, so its start is
    // minus its length. Its 960 ticks at tempo 60 are two beats of 1000 ms, hence -2000 ms.
    EXPECT_EQ(n.GetNote(0)->StartTick, -960);
    EXPECT_EQ(n.GetNote(0)->StartMs, -2000);  // at the #PREV note's own tempo
    EXPECT_EQ(n.GetNote(1)->Tempo, 60);        // a section without Tempo takes the one before it
    // The selected note took over tempo 60, so its 480 ticks last 1000 ms; at the setting's tempo
    // of 120 this would be 500.
    EXPECT_EQ(n.GetNote(2)->StartMs, 1000);
    EXPECT_EQ(n.GetNote(2)->Length, -960);  // a negative #NEXT length loads as it stands
}

// The cases differ in line ends or in how the encoding shows itself, yet give the same lyric. The
// Shift_JIS bytes 82 A9 and the UTF-8 bytes E3 81 8B are the same kana, so a wrong choice of
// encoding shows in Lyric, and a section that was not found shows in Count.
TEST(Load, FindsTheSettingSectionBehindBomAndVersionSection) {
    const std::string body = "[#SETTING]\nTempo=120\n[#0001]\nLength=480\nLyric=\xE3\x81\x8B\nNoteNum=60\n";
    struct Case {
        std::string name, bytes;
        std::string lyric;
    };
    const Case cases[] = {
        {"LF only", body, "か"},
        {"CR only", "[#SETTING]\rTempo=120\r[#0001]\rLength=480\rLyric=\x82\xA9\rNoteNum=60\r", "か"},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + body, "か"},
        {"version section", "[#VERSION]\r\nUST Version 1.20\r\n" + body, "か"},
        {"version section naming UTF-8",
         "[#VERSION]\r\nUST Version1.2\r\nCharset=UTF-8\r\n[#SETTING]\r\nTempo=120\r\n[#0001]\r\nLyric=\xE3\x81\x8B\r\n",
         "か"},
        {"Shift_JIS", CrLf({"[#SETTING]", "Tempo=120", "[#0001]", "Lyric=\x82\xA9"}), "か"},
    };
    for (const Case& c : cases) {
        TLoadedDocument d(c.bytes);
        ASSERT_EQ(d.Notes->Count, 1) << c.name;
        EXPECT_EQ(d.Notes->GetNote(1)->Lyric, c.lyric) << c.name;
    }
}

// Four inputs give no notes: a blank line ahead of [#SETTING], no [#SETTING], a setting section
// with nothing after it, and no bytes. None of them is an error: the two context entries are still
// made and the user is not warned.
TEST(Load, FileWithoutSettingSectionHoldsNoNotes) {
    for (const std::string& bytes : {std::string("\r\n[#SETTING]\r\n[#0000]\r\n"), std::string("[#0000]\r\nLength=1\r\n"),
                                    std::string("[#SETTING]\r\nTempo=120\r\n"), std::string()}) {
        TLoadedDocument d(bytes);
        EXPECT_EQ(d.Notes->Count, 0);
        EXPECT_EQ(d.Notes->NoteList.size(), 2u);
        EXPECT_TRUE(d.Ui.Events.empty());
    }
}

// The user learns which file was expected and how the plug-in is started.
TEST(Load, MissingFileWarnsAndLeavesTheListEmpty) {
    const std::string hint = "\nこのプラグインは、エディタで音符を選んでから、エディタのプラグインメニューで起動してください。";
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/folder/plugin.tmp", "データがありません。\n\"/nonexistent/folder/plugin.tmp\" が見つかりません。"},
        {"", "データがありません。\n読み込むファイルが指定されていません。"},
    };
    for (const auto& [path, said] : cases) {
        // Built by hand, since TLoadedDocument would create the very file that has to be missing.
        testing::TRecordingUi ui;
        testing::TPlatformDecoder decoder;
        TUtauNotes notes(ui, decoder);
        notes.FilePath = path;
        EXPECT_EQ(notes.Load(), 0);
        // An empty file still gives two context entries, a missing one gives none. Code that
        // reaches for entry 0 has to look at the result of Load first.
        EXPECT_TRUE(notes.NoteList.empty());
        EXPECT_EQ(ui.Events, std::vector<std::string>{"warn:" + said + hint});
    }
}

TEST(Load, BadFirstHeaderStillLeavesBothContextEntries) {
    // The header lacks its closing bracket, so reading ends before a first note exists.
    TLoadedDocument d(CrLf({"[#SETTING]", "Tempo=120", "[#0000", "Lyric=a"}));
    EXPECT_EQ(d.Notes->Count, 0);
    EXPECT_EQ(d.Notes->NoteList.size(), 2u);
    EXPECT_EQ(d.Ui.Events, std::vector<std::string>{"warn:音符が見つかりません。"});
}

TEST(Load, BadHeaderStopsReadingWithAWarning) {
    TLoadedDocument d(CrLf({"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "[#0001", "Lyric=b", "[#0002]"}));
    // [#0000] was complete before the damaged header and stays: one note plus two context entries
    // makes 3. [#0002] is well formed but comes after the stop, so it is not read.
    EXPECT_EQ(d.Notes->Count, 1);
    EXPECT_EQ(d.Notes->NoteList.size(), 3u);
    EXPECT_EQ(d.Ui.Events, std::vector<std::string>{"warn:音符が見つかりません。"});

    // Without a window nobody sees the warning: a part of the selection would
    // be tuned and the rest dropped from the file.
    d.Notes = std::make_unique<TUtauNotes>(d.Ui, d.Decoder);
    d.Notes->FilePath = d.Path;
    // Has to be set before Load, which then throws where it warned above for the same file.
    d.Notes->RefuseDamagedHeaders = true;
    try {
        d.Notes->Load();
        ADD_FAILURE() << "a damaged header was taken";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.Line, 5);
        EXPECT_NE(std::string(e.what()).find("5 行目"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("[#0001"), std::string::npos) << e.what();
    }
}

// The error a file of these lines is refused with; a failure when it loads.
ReadError RefusalOf(const std::vector<const char*>& lines) {
    std::string bytes;
    for (const char* l : lines) bytes += std::string(l) + "\r\n";
    try {
        // The load runs inside the constructor, so a refusal surfaces here and no document is
        // left. The error is returned by value and outlives it.
        TLoadedDocument d(bytes);
    } catch (const ReadError& e) {
        return e;
    }
    ADD_FAILURE() << "loaded " << bytes;
    // ADD_FAILURE does not end the test, and callers go on to compare fields, so they get an empty
    // error to compare with.
    return ReadError("", 0, "", "", "");
}

// A refused load keeps none of the notes read before the fault: their texts
// lay in the file's text, which is gone with the load.
TEST(Load, ARefusedLoadLeavesNoNotes) {
    // The object is built apart from its load: a constructor that throws would leave nothing to
    // inspect afterwards.
    testing::TTempDir dir;
    testing::TRecordingUi ui;
    testing::TPlatformDecoder decoder;
    TUtauNotes notes(ui, decoder);
    notes.FilePath = dir.Write("plugin.tmp", CrLf({"[#SETTING]", "Tempo=120", "[#0001]", "Lyric=a", "PBS=-40;0",
                                                   "PBW=80", "[#0002]", "Length=x"}));
    EXPECT_THROW(notes.Load(), ReadError);
    EXPECT_EQ(notes.Count, 0);
    EXPECT_TRUE(notes.NoteList.empty());
    EXPECT_EQ(notes.FirstNote, nullptr);
}

// A second load starts afresh: nothing of the first file stays, and no
// entry points into the notes it freed.
TEST(Load, ASecondLoadReplacesEverythingTheFirstRead) {
    TLoadedDocument d(CrLf({"[#SETTING]", "Tempo=150", "[#PREV]", "Lyric=p", "[#0000]", "Lyric=a", "[#0001]",
                            "Lyric=b", "[#0002]", "Lyric=c", "[#NEXT]", "Lyric=n"}));
    ASSERT_EQ(d.Notes->Count, 3);
    // The second file has fewer notes, no context notes and another tempo, so leftovers would show
    // as a filled entry 0, a stale context pointer or a tempo of 150.
    d.Dir.Write("plugin.tmp", CrLf({"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=x"}));
    // Load returns the number of list entries with the context slots included: one note and two
    // slots make 3, while Count is 1.
    EXPECT_EQ(d.Notes->Load(), 3);
    EXPECT_EQ(d.Notes->Count, 1);
    EXPECT_EQ(d.Notes->Tempo, 120);
    EXPECT_EQ(d.Notes->GetNote(0), nullptr) << "no #PREV in the second file";
    EXPECT_EQ(d.Notes->GetNote(1)->Lyric, "x");
    EXPECT_EQ(d.Notes->GetNote(2), nullptr);
    EXPECT_EQ(d.Notes->PrevContextNote, nullptr);
    EXPECT_EQ(d.Notes->NextContextNote, nullptr);
    EXPECT_EQ(d.Notes->FirstNote, d.Notes->GetNote(1));
    EXPECT_EQ(d.Notes->LastNote, d.Notes->GetNote(1));

    std::remove(d.Path.c_str());
    EXPECT_EQ(d.Notes->Load(), 0) << "a file gone by now";
    EXPECT_EQ(d.Notes->Count, 0);
    EXPECT_TRUE(d.Notes->NoteList.empty());
}

// Loading the bytes themselves reads what loading the file reads: the
// fuzz targets rely on it.
TEST(Load, FromBytesReadsWhatTheFileHolds) {
    const std::string bytes = "\xEF\xBB\xBF" + CrLf({"[#SETTING]", "Tempo=150", "[#PREV]", "Lyric=p", "Length=480",
                                                  "[#0000]", "Lyric=a", "Length=480", "NoteNum=62", "[#0001]",
                                                  "Lyric=R", "Length=240"});
    TLoadedDocument fromFile(bytes);
    testing::TRecordingUi ui;
    testing::TPlatformDecoder decoder;
    TUtauNotes fromBytes(ui, decoder);
    fromBytes.FilePath = fromFile.Path;
    EXPECT_EQ(fromBytes.Load(bytes), fromFile.Notes->Load());
    ASSERT_EQ(fromBytes.Count, 2);
    EXPECT_EQ(fromBytes.GetNote(1)->NoteNum, 62);
    EXPECT_EQ(fromBytes.GetNote(2)->StartMs, fromFile.Notes->GetNote(2)->StartMs);
    // The same edit on both sides, so the comparison below covers a changed value and not just the
    // headers.
    fromBytes.GetNote(1)->Intensity = 50;
    fromFile.Notes->GetNote(1)->Intensity = 50;
    EXPECT_EQ(fromBytes.SaveToBytes(), fromFile.Saved());
    EXPECT_TRUE(ui.Events.empty());
}

// A curve is read from its lines as decoded, the last line of each key
// counting: a full-width digit in a Shift_JIS line is a digit, as in every
// other value, and a plain line gives the same points from the bytes the
// document keeps of it.
TEST(Load, ReadsEachCurveFromItsLinesAsTheTextShowsThem) {
    // Note 1: PBW=80,20 replaces PBW=99, and the widths add up from the start: -40 + 80 = 40, 40 +
    // 20 = 60. PBY=5 is in tenths of a semitone and becomes 50 cents; the height not given reads
    // as 0. In PBM an empty entry gives 'S' and s gives 'L'. Note 2: the full-width digit is a 2,
    // which makes 20 cents, and without PBM the shape is 'S'.
    TLoadedDocument d(CrLf({"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "PBS=-40;0", "PBW=99", "PBW=80,20",
                            "PBY=5", "PBM=,s", "[#0001]", "Lyric=a", "PBS=-40;0", "PBW=80", "PBY=\x82\x51"}));
    const struct {
        int note;
        std::vector<TPortaPoint> points;
    } cases[] = {
        {1, {{-40, 0, '\0'}, {40, 50, 'S'}, {60, 0, 'L'}}},
        {2, {{-40, 0, '\0'}, {40, 20, 'S'}}},
    };
    for (const auto& c : cases) {
        const TPortamento& curve = d.Notes->GetNote(c.note)->Portamento;
        ASSERT_EQ(curve.Points.size(), c.points.size()) << c.note;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(curve.Points[i].Time, c.points[i].Time) << c.note << " point " << i;
            EXPECT_EQ(curve.Points[i].Pitch, c.points[i].Pitch) << c.note << " point " << i;
            EXPECT_EQ(curve.Points[i].Shape, c.points[i].Shape) << c.note << " point " << i;
        }
        // The curve is as the file gave it, and a save gives the lines of such a curve back as
        // they were.
        EXPECT_FALSE(curve.Rebuilt) << c.note;
    }
}

// A value has to convert as a whole and stay within a plausible range. Left-over characters (48o),
// a fraction where an integer belongs (60.5, or 5.0 in the envelope), overflow (1e999, or
// 2147483648, one above the largest 32-bit int) and an empty Tempo in the settings are refused.
// For Envelope the error holds the one bad field, not the whole list.
TEST(Load, RefusesValuesThatDoNotConvertOrNoHostWritesNamingLineKeyAndValue) {
    struct Case {
        std::vector<const char*> lines;
        int line;
        std::string key;
        std::string value;
        std::string note;  // as the user sees it in the editor; empty outside a note
    };
    const Case cases[] = {
        {{"[#SETTING]", "Tempo=", "[#0000]"}, 2, "Tempo", "", ""},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Length=48o"}, 4, "Length", "48o", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "PreUtterance=あ"}, 4, "PreUtterance", "あ", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "[#0002]", "NoteNum=60.5", "Lyric=い"},
         6, "NoteNum", "60.5", "[#0002]「い」"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Intensity=+-5"}, 4, "Intensity", "+-5", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Velocity=1e999"}, 4, "Velocity", "1e999", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=R", "Envelope=0,5,x,0,100,100,0"}, 5, "Envelope", "x",
         "[#0000]「R」"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Envelope=0,5,35,5.0,100,100,0"}, 4, "Envelope", "5.0", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Intensity=2147483648"}, 4, "Intensity", "2147483648", "[#0000]"},
        // beyond anything a host writes: the passes would write nan, inf or
        // numbers of hundreds of digits
        {{"[#SETTING]", "Tempo=0", "[#0000]"}, 2, "Tempo", "0", ""},
        {{"[#SETTING]", "Tempo=-120", "[#0000]"}, 2, "Tempo", "-120", ""},
        {{"[#SETTING]", "Tempo=1e-320", "[#0000]", "Length=480"}, 2, "Tempo", "1e-320", ""},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Tempo=1e-300"}, 4, "Tempo", "1e-300", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Length=1e300"}, 4, "Length", "1e300", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Velocity=-102300"}, 4, "Velocity", "-102300", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "PreUtterance=1e308"}, 4, "PreUtterance", "1e308", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "NoteNum=2147483647"}, 4, "NoteNum", "2147483647", "[#0000]"},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Envelope=0,5,1e300,0,100,100,0"}, 4, "Envelope", "1e300", "[#0000]"},
    };
    for (const Case& c : cases) {
        const ReadError e = RefusalOf(c.lines);
        EXPECT_EQ(e.Line, c.line) << c.key;
        EXPECT_EQ(e.Key, c.key) << c.value;
        EXPECT_EQ(e.Value, c.value) << c.key;
        const std::string what = e.what();
        EXPECT_NE(what.find(std::to_string(c.line) + " 行目"), std::string::npos) << what;
        EXPECT_NE(what.find(c.key), std::string::npos) << what;
        // What follows the marker runs to the end of the message and is the note's header, plus
        // its lyric if the section has one. In the NoteNum=60.5 case the Lyric line comes after
        // the bad line and is still found. Outside a note the marker must be absent, which the
        // empty string stands for here.
        const std::string marker = "\n音符: ";
        const std::size_t note = what.find(marker);
        EXPECT_EQ(note == std::string::npos ? "" : what.substr(note + marker.size()), c.note) << what;
    }
}

TEST(Load, RefusesContextNotesInsideTheSelection) {
    struct Case {
        std::vector<const char*> lines;
        int line;
    };
    const Case cases[] = {
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "[#NEXT]", "Lyric=b", "[#0001]", "Lyric=c"}, 7},
        {{"[#SETTING]", "Tempo=120", "[#0000]", "Lyric=a", "[#PREV]", "Lyric=b"}, 5},
        {{"[#SETTING]", "Tempo=120", "[#PREV]", "Lyric=a", "[#PREV]", "Lyric=b"}, 5},
    };
    for (const Case& c : cases) {
        const ReadError e = RefusalOf(c.lines);
        EXPECT_EQ(e.Line, c.line) << c.lines[2];
        EXPECT_NE(std::string(e.what()).find(std::to_string(c.line) + " 行目"), std::string::npos) << e.what();
    }
}

// The setting section names no tempo, so the note has nothing to take over. An empty Tempo= line
// is refused just as a missing one is, because ticks cannot be turned into milliseconds without a
// tempo.
TEST(Load, RefusesANoteWithoutTempo) {
    for (const char* tempo : {"Tempo=", "Lyric=a"}) {
        try {
            TLoadedDocument d(CrLf({"[#SETTING]", "VoiceDir=", "[#0007]", "Length=480", tempo}));
            ADD_FAILURE() << tempo;
        } catch (const ReadError& e) {
            EXPECT_EQ(e.Key, "Tempo");
            EXPECT_NE(std::string(e.what()).find("[#0007]"), std::string::npos) << e.what();
        }
    }
}

// Lyric and NoteNum lines look up the voicebank, so the result depends on the order of lines:
// timing given before the last lookup is replaced, timing given after it stays. In note 5,
// NoteNum=60 replaces 7 and 3 with 44 and 4, and the empty Lyric= behind it changes nothing.
TEST(Load, NotesTakeTheirTimingFromTheVoicebankNamedBeforeThem) {
    const std::string bank = (std::filesystem::u8path(SORVANE_FIXTURES) / "voice" / "tiny").u8string();
    const std::string voiceDir = "VoiceDir=" + bank;
    TLoadedDocument d(CrLf({"[#SETTING]", "Tempo=120", voiceDir.c_str(), "[#0000]", "Length=480",
                            "PreUtterance=7", "Lyric=\x82\xa0", "NoteNum=60", "[#0001]", "Length=480",
                            "Lyric=\x82\xa0", "NoteNum=62", "VoiceOverlap=3", "[#0002]", "Lyric=\x82\xf1",
                            "NoteNum=60", "[#0003]", "NoteNum=60", "VoiceOverlap=3", "Lyric=\x82\xa0", "[#0004]",
                            "Lyric=\x82\xa0", "PreUtterance=7", "VoiceOverlap=3", "NoteNum=60", "Lyric="}));
    const TUtauNotes& n = *d.Notes;
    EXPECT_EQ(n.GetNote(1)->PreUtterance, 44) << "C4 looks up the suffixed alias; an earlier line is overwritten";
    EXPECT_EQ(n.GetNote(1)->VoiceOverlap, 4);
    EXPECT_EQ(n.GetNote(2)->PreUtterance, 50);
    EXPECT_EQ(n.GetNote(2)->VoiceOverlap, 3) << "a value after Lyric and NoteNum wins";
    EXPECT_EQ(n.GetNote(3)->PreUtterance, 0) << "no entry for the lyric";
    EXPECT_EQ(n.GetNote(4)->PreUtterance, 50) << "a Lyric line after NoteNum looks up the lyric alone";
    EXPECT_EQ(n.GetNote(4)->VoiceOverlap, 15) << "and sets the overlap given before it";
    EXPECT_EQ(n.GetNote(5)->PreUtterance, 44) << "values before the last lookup are overwritten; an empty lyric asks none";
    EXPECT_EQ(n.GetNote(5)->VoiceOverlap, 4);
}

// Pitches are in cents, NoteNum * 100. The notes start at 0, 500 and 1000 ms, but note 2 becomes
// the sounding one at 500 - 100 = 400 ms because of its pre-utterance.
TEST(GetPitchAt, FindsTheSoundingNoteAndInterpolatesItsCurve) {
    TLoadedDocument d(CrLf({"[#SETTING]", "Tempo=120", "[#0000]", "Length=480", "Lyric=a", "NoteNum=60",
                            "[#0001]", "Length=480", "Lyric=b", "NoteNum=62", "PreUtterance=100",
                            "[#0002]", "Length=480", "Lyric=c", "NoteNum=64", "PBS=0;0", "PBW=100,100",
                            "PBY=10,0"}));
    const TUtauNotes& n = *d.Notes;
    // Before the first note there is no pitch and 9999 comes back, so a caller has to test for it
    // before calculating.
    EXPECT_EQ(n.GetPitchAt(-1), 9999);
    EXPECT_EQ(n.GetPitchAt(0), 6000);
    EXPECT_EQ(n.GetPitchAt(399), 6000);
    EXPECT_EQ(n.GetPitchAt(450), 6000);   // in note 2's pre-utterance: its predecessor's pitch
    EXPECT_EQ(n.GetPitchAt(500), 6200);
    // The curve has points at 1000, 1100 and 1200 ms with offsets of 0, 100 and 0 cents. Halfway
    // between two points it is at their mean, so 1050 and 1150 both give 6400 + 50.
    EXPECT_EQ(n.GetPitchAt(1050), 6450);  // halfway up to +100 cents
    EXPECT_EQ(n.GetPitchAt(1100), 6500);
    EXPECT_EQ(n.GetPitchAt(1150), 6450);
    // The last note ends at 1500 ms, yet later times still get its pitch and not 9999.
    EXPECT_EQ(n.GetPitchAt(5000), 6400);  // after the last point
}

// With nothing changed, the setting and context sections are left out and the selected notes keep
// their headers. Pitch-bend lines go back even when unchanged, in the order PBW, PBY, PBS whatever
// order the file had.
TEST(Save, WritesHeadersAndOnlyWhatChanged) {
    const std::string sjis = CrLf({"[#SETTING]", "Tempo=120", "[#PREV]", "Length=480", "Lyric=R", "[#0001]",
                                   "Length=480", "Lyric=\x82\xA0", "NoteNum=60", "PBS=-40,5", "PBW=180.5",
                                   "PBY=-1", "Envelope=0,5,35,0,100,100,0", "[#0002]", "Length=480", "Lyric=b",
                                   "NoteNum=60", "Intensity=80", "[#NEXT]", "Length=480"});
    TLoadedDocument d(sjis);
    EXPECT_EQ(d.Saved(), CrLf({"[#0001]", "PBW=180.5", "PBY=-1", "PBS=-40,5", "[#0002]"}))
        << "nothing changed: the host gets its own pitch-bend lines back and nothing else";

    TUtauNote& first = *d.Notes->GetNote(1);
    TUtauNote& second = *d.Notes->GetNote(2);
    first.Portamento.Clear();
    // The points at -5 ms with 6000 cents and at 0 ms with 5970 become PBS=-5;0.0, PBW = 0 - (-5)
    // = 5 and PBY = (5970 - 6000) / 10 = -3.0. The shape L given with the second point is written
    // as s.
    first.AddPitchPoint("", -5, 6000);
    first.AddPitchPoint("L", 0, 5970);
    second.Portamento.Clear();  // as the pitch pass does for a rest
    second.Intensity = 100;
    // The 50 comes out as the sixth envelope field, while -9999 appears nowhere in the line. This
    // section had no Envelope line, so the other fields are defaults.
    second.SetEnvPoint(3, 50, -9999);
    EXPECT_EQ(d.Saved(), CrLf({"[#0001]", "PBW=5", "PBY=-3.0", "PBS=-5;0.0", "PBM=s", "[#0002]", "Intensity=100",
                               "PBW=10", "PBY=0", "PBS=0;0", "PBM=", "Envelope=0,5,35,0,100,50,0,%,0"}))
        << "a rebuilt or cleared curve is written from its points";
}

// A long song is formatted in pieces, which the task runner may run in any
// order and on any thread; the file holds the head and every section once,
// in the song's order, and the first bad value in that order refuses it.
enum class TSaveRunner { None, Reversed, Threads };

// Runs the same expectations with tasks in reverse order, on threads, and without a runner of the
// test's own. The runner is process-wide, so it is set before the document is made and reset
// afterwards.
class SaveInPiecesTest : public ::testing::TestWithParam<TSaveRunner> {
protected:
    void SetUp() override {
        if (GetParam() == TSaveRunner::Reversed) {
            SetTaskRunner([](std::size_t count, const TTask& task) {
                // The test and the decrement are one step, so the unsigned index cannot wrap into
                // a call: a count of 3 runs tasks 2, 1, 0, and a count of 0 runs none.
                for (std::size_t i = count; i-- > 0;) task(i);
            }, 4);
        } else if (GetParam() == TSaveRunner::Threads) {
            SetTaskRunner(&RunTasksOnThreads, 4);
        }
    }
    // GoogleTest calls this after a failed test body too. Without it, later tests in the process
    // would go on with this runner.
    void TearDown() override { SetTaskRunner(nullptr, 1); }

    // Notes 1..Count, each with pitch-bend lines of its own.
    static constexpr int kNotes = 700;
    // Section i is note i + 1, as entry 0 is the context slot. The number i stands in the header,
    // in PBS and in PBW, so a section that is lost, doubled or out of place changes the saved
    // bytes.
    static std::string Song() {
        std::string s = "\xEF\xBB\xBF[#SETTING]\r\nTempo=120\r\nVoiceDir=\r\n";
        for (int i = 0; i < kNotes; ++i) {
            const std::string n = std::to_string(i);
            s += "[#" + n + "]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\nPBS=-40;" + n + "\r\nPBW=" + n + "\r\n";
        }
        return s;
    }
};

TEST_P(SaveInPiecesTest, WritesEverySectionOnceInTheSongsOrder) {
    TLoadedDocument d(Song());
    // A changed tempo brings [#SETTING] into the output with its Tempo line alone, so the head
    // before the sections is checked as well.
    d.Notes->Tempo = 150;
    std::string expected = "\xEF\xBB\xBF[#SETTING]\r\nTempo=150\r\n";
    for (int i = 0; i < kNotes; ++i) {
        const std::string n = std::to_string(i);
        expected += "[#" + n + "]\r\n";
        // Picks sections 5, 102, 199 and so on up to 684, which spreads the changed notes over the
        // song and makes the sections differ in length.
        if (i % 97 == 5) {
            d.Notes->GetNote(i + 1)->Intensity = i;
            expected += "Intensity=" + n + "\r\n";
        }
        expected += "PBW=" + n + "\r\nPBS=-40;" + n + "\r\n";
    }
    // Formatting to memory must not use up the changes: the save to the file right after it has to
    // give the same bytes.
    EXPECT_EQ(d.Notes->SaveToBytes(), expected);
    EXPECT_EQ(d.Saved(), expected);
}

TEST_P(SaveInPiecesTest, TheFirstBadValueInTheSongRefusesIt) {
    TLoadedDocument d(Song());
    // Set out of order on purpose. Note 140 is section [#139], the earliest of the three, and has
    // to be the one named even if a piece with a later bad note is finished first.
    for (const int note : {650, 140, 600}) d.Notes->GetNote(note)->Envelope[2].Width = HUGE_VAL;
    try {
        d.Notes->Save();
        ADD_FAILURE() << "written";
    } catch (const ReadError& e) {
        EXPECT_NE(std::string(e.what()).find("[#139]"), std::string::npos) << e.what();
    }
    // The refusal has to come before the file is replaced.
    EXPECT_EQ(d.Dir.Read("plugin.tmp"), Song());
}

INSTANTIATE_TEST_SUITE_P(Runner, SaveInPiecesTest,
                         ::testing::Values(TSaveRunner::None, TSaveRunner::Reversed, TSaveRunner::Threads),
                         [](const ::testing::TestParamInfo<TSaveRunner>& p) {
                             // GoogleTest builds test names from these, so they have to be unique
                             // and made of letters and digits.
                             return p.param == TSaveRunner::None       ? "ThisThread"
                                    : p.param == TSaveRunner::Reversed ? "Reversed"
                                                                       : "Threads";
                         });

TEST(Save, KeepsByteOrderMarkAndHeaderBytes) {
    TLoadedDocument d("\xEF\xBB\xBF[#SETTING]\nTempo=120\n[#\xE3\x81\x82]\nLyric=a\nEnvelope=0,5,35,0,100,100,0,%,0,10,50\n");
    // One changed volume brings back the whole Envelope line, extra point included, while the
    // unchanged Lyric stays out. The byte order mark goes before the first header even though
    // [#SETTING] is not written, and the LF line ends of the input become CR LF.
    d.Notes->GetNote(1)->Envelope[5].Volume = 60;
    EXPECT_EQ(d.Saved(), "\xEF\xBB\xBF[#\xE3\x81\x82]\r\nEnvelope=0,5,35,0,100,100,0,%,0,10,60\r\n");
}

// A Shift_JIS header is named by its text and written back as its bytes.
TEST(Save, AShiftJisHeaderGoesBackAsItsOwnBytes) {
    TLoadedDocument d(CrLf({"[#SETTING]", "Tempo=120", "[#\x82\xA0]", "Lyric=\x82\xA9", "PBS=-40;0", "PBW=80"}));
    EXPECT_EQ(d.Notes->GetNote(1)->SectionName(), "#\xE3\x81\x82");
    EXPECT_EQ(d.Saved(), "[#\x82\xA0]\r\nPBW=80\r\nPBS=-40;0\r\n");
}

TEST(Save, FailureLeavesTheOriginalIntact) {
    TLoadedDocument d(kTwoNotes);
    d.Notes->GetNote(1)->Intensity = 50;
    // a folder in the way of the file: the rename over it must fail
    const std::string blocked = d.Dir.File("blocked");
    std::filesystem::create_directories(std::filesystem::u8path(blocked) / "inside");
    d.Notes->FilePath = blocked;
    EXPECT_THROW(d.Notes->Save(), WriteError);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(blocked) / "inside"));

    d.Notes->FilePath = d.Dir.File("no-such-folder/plugin.tmp");
    EXPECT_THROW(d.Notes->Save(), WriteError);
    EXPECT_EQ(d.Dir.Read("plugin.tmp"), kTwoNotes);
    // Folders are passed over because the obstacle made above is one. The song must be the sole
    // plain file, so a temporary file left by either failed save would show up here.
    for (const auto& entry : std::filesystem::directory_iterator(d.Dir.Path)) {
        if (!entry.is_directory()) {
            EXPECT_EQ(entry.path().filename(), "plugin.tmp") << "no temporary file is left";
        }
    }
}

namespace fs = std::filesystem;

// The order of a directory listing is unspecified, so the names are sorted to compare with a fixed
// list.
std::vector<std::string> FileNames(const fs::path& Folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder)) names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whatever stands at the path and is no writable regular file stays as it was.
// Whatever still slips through the passes as nan, inf or a number of a
// dozen digits or more is refused, naming the note, and nothing is written.
TEST(Save, RefusesValuesNoHostReadsAndLeavesTheFile) {
    struct TCase {
        const char* Key;
        std::function<void(TUtauNote&)> Break;
    };
    // Where the bad number sits decides the key: the first point's time goes into PBS, the
    // distance between two points into PBW, a later point's pitch into PBY. The PBW and PBY cases
    // therefore need two points.
    const TCase cases[] = {
        {"PBS", [](TUtauNote& n) { n.AddPitchPoint("", std::nan(""), 6000); }},
        {"PBW", [](TUtauNote& n) { n.AddPitchPoint("", 0, 6000); n.AddPitchPoint("", 1e300, 6000); }},
        {"PBY", [](TUtauNote& n) { n.AddPitchPoint("", 0, 6000); n.AddPitchPoint("", 10, -HUGE_VAL); }},
        {"Envelope", [](TUtauNote& n) { n.Envelope[4].Width = HUGE_VAL; }},
    };
    for (const TCase& c : cases) {
        TLoadedDocument d(kTwoNotes);
        TUtauNote& second = *d.Notes->GetNote(2);
        // Leaves just the points the case adds, so the first of them is the start of the curve.
        second.Portamento.Clear();
        c.Break(second);
        try {
            d.Notes->Save();
            ADD_FAILURE() << c.Key << " written";
        } catch (const ReadError& e) {
            // A computed value has no line of its own in the file, so the error gives the line of
            // the note's header.
            EXPECT_EQ(e.Line, 8) << c.Key;
            EXPECT_EQ(e.Key, c.Key);
            EXPECT_NE(std::string(e.what()).find("[#0001]「い」: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("\n曲は変更されていません。"), std::string::npos) << e.what();
        }
        EXPECT_EQ(d.Dir.Read("plugin.tmp"), kTwoNotes) << c.Key;
    }
}

// The message names the user's own file and says why; the hidden temporary
// file it may have tried to make is nothing the user asked for.
TEST(Save, RefusesWhatItMayNotReplace) {
    struct TCase {
        const char* What;
        std::function<void(const fs::path&)> Prepare;  // turns the song's path into something else
        // Looks at the path after the refusal: at the bytes where the song is still a file,
        // otherwise at the kind of thing that stands there.
        std::function<bool(const fs::path&)> Unchanged;
        const char* Said;  // why, as the message says it
        bool FolderReadOnly = false;
    };
    const auto sameSong = [](const fs::path& p) {
        return fs::is_regular_file(p) && ReadFileBytes(p.u8string()) == kTwoNotes;
    };
    const TCase cases[] = {
        {"a folder", [](const fs::path& p) { fs::remove(p); fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p); }, "通常のファイルではない"},
        {"a read-only file",
         [](const fs::path& p) {
             // On POSIX a rename over a file needs rights to the folder and not to the file, so a
             // save has to look at the file's own permissions to refuse this case.
             fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
         },
         sameSong, "書き込みが許可されていません"},
#ifndef _WIN32
        {"a pipe", [](const fs::path& p) { fs::remove(p); ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const fs::path& p) { return fs::is_fifo(p); }, "通常のファイルではない"},
        {"a link to a pipe",
         [](const fs::path& p) {
             fs::remove(p);
             ASSERT_EQ(::mkfifo((p.parent_path() / "pipe").c_str(), 0600), 0);
             // A relative target is resolved from the link's own folder. The check below uses
             // is_fifo, which follows the link, together with is_symlink, which does not, so both
             // the link and its pipe must have survived.
             fs::create_symlink("pipe", p);
         },
         [](const fs::path& p) { return fs::is_symlink(p) && fs::is_fifo(p); }, "通常のファイルではない"},
        {"a file in a read-only folder", [](const fs::path&) {}, sameSong, "にファイルを作れません: ", true},
#endif
    };
    for (const TCase& c : cases) {
        TLoadedDocument d(kTwoNotes);
        d.Notes->GetNote(1)->Intensity = 50;
        const fs::path song = fs::u8path(d.Path);
        c.Prepare(song);
#ifndef _WIN32
        // Declared outside the if so that it lives through Save, and after d so that it is
        // destroyed before it.
        std::optional<testing::TReadOnlyFolder> locked;
        if (c.FolderReadOnly) {
            locked.emplace(song.parent_path());
            // Root, for one, may write whatever the permission bits say. The case would prove
            // nothing there, so it is skipped.
            if (!locked->Refuses()) {
                std::printf("skipped \"%s\": this user may write any folder here\n", c.What);
                continue;
            }
        }
#endif
        try {
            d.Notes->Save();
            ADD_FAILURE() << c.What << ": saved";
        } catch (const WriteError& e) {
            const std::string said = e.what();
            // Searching backwards from position 0 can match just at the start, so this demands
            // that the message begins with the quoted path.
            EXPECT_EQ(said.rfind("\"" + d.Path + "\" ", 0), 0u) << c.What << ": " << said;
            EXPECT_NE(said.find(c.Said), std::string::npos) << c.What << ": " << said;
            EXPECT_EQ(said.find(".sorvane-"), std::string::npos) << c.What << ": " << said;
        }
        EXPECT_TRUE(c.Unchanged(song)) << c.What;
        // Gives back what the read-only case took away. Windows does not delete a read-only file,
        // which would hinder clearing the temporary folder.
        fs::permissions(song, fs::perms::owner_write, fs::perm_options::add);
    }
}

#ifndef _WIN32
TEST(Save, WritesThroughALinkAndKeepsModeAndOwner) {
    TLoadedDocument d(kTwoNotes, "real.tmp");
    const fs::path real = fs::u8path(d.Path);
    fs::create_symlink("real.tmp", d.Dir.Path / "plugin.tmp");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // Giving a file to another owner generally takes root, so owner and group are checked just
    // where the chown went through; elsewhere the test covers the mode alone.
    const bool mayGiveAway = ::geteuid() == 0 && ::chown(real.c_str(), 12345, 23456) == 0;
    d.Notes->FilePath = d.Dir.File("plugin.tmp");
    d.Notes->GetNote(1)->Intensity = 50;
    d.Notes->Save();

    EXPECT_TRUE(fs::is_symlink(d.Dir.Path / "plugin.tmp")) << "the link stays a link";
    EXPECT_NE(d.Dir.Read("real.tmp").find("Intensity=50"), std::string::npos) << "its target is replaced";
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (mayGiveAway) {
        EXPECT_EQ(st.st_uid, 12345u);
        EXPECT_EQ(st.st_gid, 23456u);
    }
    EXPECT_EQ(FileNames(d.Dir.Path), (std::vector<std::string>{"plugin.tmp", "real.tmp"}));
}
#endif

TEST(Save, RemovesTemporaryFilesThatAKilledSaveLeftButNotThoseOfARunningOne) {
    TLoadedDocument d(kTwoNotes);
    const std::string prefix = TemporaryPrefixFor(d.Path);
    // Two leftovers belong to this song, one under the present prefix and one in the older naming.
    // The third belongs to other.tmp, and a save of this song has to leave it alone.
    d.Dir.Write(prefix + "0badf00d.tmp", "half a song");
    d.Dir.Write(".plugin.tmp.1f2e3d4c5b6a7988.tmp", "as earlier versions named theirs");
    d.Dir.Write(TemporaryPrefixFor(d.Dir.File("other.tmp")) + "0badf00d.tmp", "another file's");
    // Has to stay alive until the checks are done: its name has the same form as the abandoned
    // file's, and the live object is what sets it apart.
    const TNewFile running(d.Dir.Path / fs::u8path(prefix + "12345678.tmp"), fs::u8path(d.Path));
    d.Notes->GetNote(1)->Intensity = 50;
    d.Notes->Save();
    const std::vector<std::string> names = FileNames(d.Dir.Path);
    EXPECT_EQ(std::count(names.begin(), names.end(), prefix + "0badf00d.tmp"), 0) << "abandoned: removed";
    EXPECT_EQ(std::count(names.begin(), names.end(), ".plugin.tmp.1f2e3d4c5b6a7988.tmp"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), prefix + "12345678.tmp"), 1) << "still being written";
    EXPECT_EQ(names.size(), 3u) << "the song, the running save's file and the other file's";
}

// A long song's file is mapped while it loads; the save must still be able
// to replace it (a mapping left open would stop that on Windows), and the
// notes keep their texts after the mapping is gone.
TEST(Save, ALongSongIsSavedOverTheFileItWasLoadedFrom) {
    std::string song = "[#SETTING]\r\nTempo=120\r\nVoiceDir=\r\n";
    const int notes = 4000;  // about 300 KB
    for (int i = 0; i < notes; ++i) {
        char header[16];
        std::snprintf(header, sizeof header, "[#%04d]", i);
        song += CrLf({header, "Length=480", i % 2 ? "Lyric=\x82\xA2" : "Lyric=\x82\xA0", "NoteNum=60",
                      "PreUtterance=", "Intensity=100", "Modulation=0", "PBS=-20;0", "PBW=60,20.5,40"});
    }
    // Asserted so that a later change to the lines or the count cannot turn this into a test of a
    // short song that still passes.
    ASSERT_GT(song.size(), 256u * 1024);
    TLoadedDocument d(song);
    ASSERT_EQ(d.Notes->Count, notes);
    // Note 4000 is i = 3999, an odd one, hence い. It also shows that text from the end of the file
    // was kept.
    EXPECT_EQ(d.Notes->GetNote(notes)->Lyric, "い");
    d.Notes->GetNote(notes)->Intensity = 50;
    d.Notes->Save();
    EXPECT_NE(d.Dir.Read("plugin.tmp").find("Intensity=50"), std::string::npos);
}

TEST(Save, AFileNamedWithEightyKanjiIsSaved) {
    std::string name;
    // Common Linux file systems allow 255 bytes in a name, which leaves 15 here. A temporary name
    // made of the whole name plus a longer addition would not fit.
    for (int i = 0; i < 80; ++i) name += "\xE6\xBC\xA2";  // 漢, 3 bytes: 240 bytes of name
    TLoadedDocument d(kTwoNotes, name);
    d.Notes->GetNote(1)->Intensity = 50;
    d.Notes->Save();
    EXPECT_NE(d.Dir.Read(name).find("Intensity=50"), std::string::npos);
    EXPECT_EQ(FileNames(d.Dir.Path).size(), 1u);
}

}  // namespace
}  // namespace sorvane
