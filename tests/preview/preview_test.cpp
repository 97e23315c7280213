// The preview model on hand-made notes whose pitch and envelope are known.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "document/notes.h"
#include "preview/pitch_line.h"
#include "preview/preview.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

// Tempo 120: 480 ticks are 500 ms. Note-ons at 0, 500, 1000, 1500 (a rest), 2000.
//   #0001 C4: a point of each shape, 100 ms apart: S up, L down, R up, J down.
//   #0002 D4: its one segment begins 50 ms after its note-on, at +200 cents.
//   #0003 E4: no points.
//   #0005 C4: its curve begins 40 ms before its note-on, after the rest.
const char* const kShapes =
    "[#SETTING]\r\nTempo=120\r\nVoiceDir=\r\n"
    "[#0001]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\nPreUtterance=30\r\n"
    "Envelope=5,35,0,100,100,100,100\r\n"
    "PBS=0;0\r\nPBW=100,100,100,100\r\nPBY=10,0,10,0\r\nPBM=,s,r,j\r\n"
    "[#0002]\r\nLength=480\r\nLyric=i\r\nNoteNum=62\r\nPBS=50;20\r\nPBW=100\r\nPBY=0\r\n"
    "[#0003]\r\nLength=480\r\nLyric=u\r\nNoteNum=64\r\n"
    "[#0004]\r\nLength=480\r\nLyric=R\r\nNoteNum=64\r\n"
    "[#0005]\r\nLength=480\r\nLyric=e\r\nNoteNum=60\r\nPBS=-40;-20\r\nPBW=80\r\nPBY=0\r\n";

// Loads a plug-in text from a temporary folder and keeps all that the notes were built on alive
// beside them for the length of a test.
struct TLoadedFile {
    explicit TLoadedFile(const std::string& Text) : Notes(Ui, Decoder) {
        Notes.FilePath = Dir.Write("plugin.tmp", Text);
        Notes.Load();
    }
    // Passes an unedited copy as the tuned side, so loaded and tuned curves should agree. The copy
    // is gone once this returns, so the tests read a preview that must stand by itself.
    TPreview Preview() {
        std::unique_ptr<TUtauNotes> copy = Notes.CopyNotes();
        return BuildPreview(Notes, *copy);
    }
    testing::TTempDir Dir;
    testing::TRecordingUi Ui;
    testing::TPlatformDecoder Decoder;
    // Declared last because members are built in declaration order: Dir, Ui and Decoder must exist
    // before Notes is constructed with two of them and Load runs.
    TUtauNotes Notes;
};

}  // namespace

// gtest finds this by argument-dependent lookup, so it stands in the namespace of TPreviewPoint;
// inside the unnamed one it would be missed and failures would print raw bytes.
void PrintTo(const TPreviewPoint& P, std::ostream* Out) { *Out << "(" << P.TimeMs << " ms, " << P.Value << ")"; }

namespace {

constexpr double kPi = 3.14159265358979323846;
// About 70.71. It serves both curved shapes: R climbs from 6000 to 6000 + 70.71 halfway, and J
// falls from 6100 by 100 * (1 - cos(pi/4)) = 29.29 to the same 6070.71.
const double kHalf = 100 * std::sqrt(0.5);  // 100 cents times sin(pi/4)

TEST(PreviewPitch, FollowsEachShapeAndTheFlatsAroundTheCurves) {
    TLoadedFile f(kShapes);
    const TPreview p = f.Preview();
    struct TCase {
        const char* what;
        double timeMs;
        std::optional<double> cents;
    };
    // Expected values are absolute cents, 100 times the note number plus the bend, whose file unit
    // is ten cents. For #0002 the curve starts at 500 + 50 = 550 ms on 6200 + 200 = 6400 and
    // reaches 6200 at 650 ms, hence 6300 at 600 ms. An empty optional stands for silence.
    const TCase cases[] = {
        {"S at u=0", 0, 6000},          {"S at u=1/2", 50, 6050},        {"S at u=1", 100, 6100},
        {"L at u=1/2", 150, 6050},      {"L at u=1", 200, 6000},         {"R at u=1/2", 250, 6000 + kHalf},
        {"R at u=1", 300, 6100},        {"J at u=1/2", 350, 6000 + kHalf}, {"J at u=1", 400, 6000},
        {"flat after the last point", 450, 6000},
        {"next note from its note-on: flat before its first point", 500, 6400},
        {"flat before the first point", 540, 6400},
        {"its S segment at u=1/2", 600, 6300},
        {"flat after its last point", 900, 6200},
        {"a note without points sings its own pitch", 1200, 6400},
        {"a rest is silent", 1750, std::nullopt},
        {"before a curve that begins early", 1950, std::nullopt},
        {"a curve that begins before the note-on", 1960, 5800},
        {"its middle, at the note-on", 2000, 5900},
        {"after the selection", 2600, std::nullopt},
    };
    for (const TCase& c : cases) {
        double cents = 0;
        const bool sounds = ValueAt(p.LoadedPitch, c.timeMs, cents);
        // Must stop the test on a mismatch, as a sounding point with no expected value would
        // dereference an empty optional below.
        ASSERT_EQ(sounds, c.cents.has_value()) << c.what;
        if (sounds) {
            EXPECT_NEAR(cents, *c.cents, 1e-9) << c.what;
        }
    }
    EXPECT_EQ(p.LoadedPitch.size(), 2u) << "one line up to the rest, one after it";
    EXPECT_EQ(p.TunedPitch, p.LoadedPitch) << "nothing tuned: the same curve";
}

TEST(PreviewPitch, SegmentShapesAtTheirEnds) {
    for (char shape : {'S', 'L', 'R', 'J', '\0'}) {
        EXPECT_DOUBLE_EQ(SegmentPitch(shape, 10, 30, 0), 10) << shape;
        EXPECT_DOUBLE_EQ(SegmentPitch(shape, 10, 30, 1), 30) << shape;
    }
    EXPECT_DOUBLE_EQ(SegmentPitch('S', 10, 30, 0.5), 20);
    EXPECT_DOUBLE_EQ(SegmentPitch('\0', 10, 30, 0.5), 20) << "no letter is S";
    EXPECT_DOUBLE_EQ(SegmentPitch('L', 10, 30, 0.25), 15);
    // R rises fast and then levels off, 24.14 halfway; J starts slowly, 15.86 at the same place.
    EXPECT_DOUBLE_EQ(SegmentPitch('R', 10, 30, 0.5), 10 + 20 * std::sin(kPi / 4));
    EXPECT_DOUBLE_EQ(SegmentPitch('J', 10, 30, 0.5), 10 + 20 * (1 - std::cos(kPi / 4)));
}

TEST(PreviewNotes, BarsLyricsRestsAndExtent) {
    TLoadedFile f(kShapes);
    const TPreview p = f.Preview();
    // The rest counts as a note here, so indices match the order of the sections. Fatal, because
    // the lines below index into the list.
    ASSERT_EQ(p.Notes.size(), 5u);
    EXPECT_EQ(p.Notes[1].Section, "#0002");
    EXPECT_EQ(p.Notes[1].Lyric, "i");
    EXPECT_EQ(p.Notes[1].NoteNum, 62);
    EXPECT_DOUBLE_EQ(p.Notes[1].StartMs, 500);
    EXPECT_DOUBLE_EQ(p.Notes[1].EndMs, 1000);
    EXPECT_TRUE(p.Notes[3].Rest);
    EXPECT_TRUE(p.Notes[3].LoadedEnvelope.empty());
    EXPECT_EQ(NoteAt(p, 1750), -1) << "no bar over a rest";
    // A bar includes its start but not its end: 1000 ms already belongs to the next note.
    EXPECT_EQ(NoteAt(p, 999), 1);
    EXPECT_EQ(NoteAt(p, 1000), 2);
    EXPECT_DOUBLE_EQ(p.StartMs, -30) << "the first envelope starts at its pre-utterance";
    EXPECT_DOUBLE_EQ(p.EndMs, 2500);
    // The low edge follows the bent pitch of #0005, not the note numbers, whose lowest is 60.
    EXPECT_EQ(p.LowNoteNum, 57) << "5800 cents, one row below";
    EXPECT_EQ(p.HighNoteNum, 65) << "6400 cents, one row above";
}

TEST(PreviewEnvelope, PointsStartAtThePreUtteranceBeforeTheNoteOn) {
    TLoadedFile f(kShapes);
    const TPreview p = f.Preview();
    // #0001: sound from -30 ms; p1 5, p2 35, p3 0, p4 0; it lasts 30 + 500 ms,
    // as the next note starts without pre-utterance.
    const TPreviewLine expected = {{-30, 0}, {-25, 100}, {10, 100}, {500, 100}, {500, 100}, {500, 0}};
    // The first two widths add up from the start, -30 + 5 = -25 and -25 + 35 = 10, while the last
    // two count back from the end at 500. Points sharing a time must keep their order to draw the
    // final drop to 0.
    EXPECT_EQ(p.Notes[0].LoadedEnvelope, expected);
    EXPECT_EQ(p.Notes[0].TunedEnvelope, expected);
}

TEST(PreviewReadBack, ShowsTheRoundedValuesThatSaveWrites) {
    TLoadedFile f(kShapes);
    std::unique_ptr<TUtauNotes> tuned = f.Notes.CopyNotes();
    // GetNote(3) is the note that the preview lists at index 2, and GetNote(1) the one at index 0.
    TUtauNote& n = *tuned->GetNote(3);
    n.Portamento.Clear();
    n.AddPitchPoint("", -12.4, 6400);
    n.AddPitchPoint("L", 30.2, 6433.3);  // written as 43 ms and 3.3 tenths of a semitone
    n.Envelope[2].Width += 0.6;          // less than 1 ms: the file keeps its envelope
    TUtauNote& first = *tuned->GetNote(1);
    first.SetEnvPoint(2, 80, 20.4);      // 20.4 ms into the sound: written p2 = 15, v2 = 80
    const TPreview p = BuildPreview(f.Notes, *tuned);

    double cents = 0;
    ASSERT_TRUE(ValueAt(p.TunedPitch, 1000 - 12, cents));
    EXPECT_DOUBLE_EQ(cents, 6400);
    // The start and the width are rounded separately: -12.4 becomes -12 and the width 42.6 becomes
    // 43, which puts the point at 31 ms although 30.2 alone would round to 30. The 33.3 cents
    // become 3.3 units, thus 33 cents.
    ASSERT_TRUE(ValueAt(p.TunedPitch, 1000 + 31, cents));
    EXPECT_DOUBLE_EQ(cents, 6433);
    EXPECT_EQ(p.Notes[2].TunedEnvelope, p.Notes[2].LoadedEnvelope);
    // Index 0 is the silent start, so index 2 is p2. Its written width is 20.4 - 5 = 15.4, rounded
    // to 15, which gives -10 ms.
    EXPECT_EQ(p.Notes[0].TunedEnvelope[2].TimeMs, -30 + 5 + 15.0);
    EXPECT_EQ(p.Notes[0].TunedEnvelope[2].Value, 80);
}

TEST(PreviewNames, AsTheHostNamesNotes) {
    EXPECT_EQ(NoteName(60), "C4");
    EXPECT_EQ(NoteName(63), "D#4");
    EXPECT_EQ(NoteName(71), "B4");
    EXPECT_EQ(NoteName(24), "C1");
    // The octave is the note number divided by 12, less one, so the lowest number falls in octave
    // -1.
    EXPECT_EQ(NoteName(0), "C-1");
}

}  // namespace
}  // namespace sorvane
