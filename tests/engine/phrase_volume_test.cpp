/*
 * Checks the two volume passes that depend on a note's surroundings: an arch over each phrase with
 * ramps at its head and foot, and a slope that follows the pitch steps to the neighbouring notes.
 * Both tests run AnalyzePhrases first, because the passes work on the phrases and rests it marks.
 * Settings are changed before that call, since the analysis itself depends on PhraseSpace.
 * Envelope points sit at chosen times in the phrase, so each expected percentage can be worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"

namespace sorvane {
namespace {

using testing::TEngineDoc;
using testing::TNoteSection;
using testing::Marked;
using testing::VolumesOf;
using Volumes = testing::TVolumes;

// Point 1 on the note-on, point 4 on the envelope's end.
TNoteSection OnTheEdges(int NoteNum, double Pre = 0) {
    // In ms from the note-on, points 1 to 5 lie at 0, 10, 490, 500 and 20. A Pre of 100 moves
    // points 1, 2 and 5 to -100, -90 and -80.
    return TNoteSection{"あ", NoteNum, 480, Pre, 0, "Envelope=0,10,10,100,100,100,100,%,0,10,100"};
}

constexpr Volumes Unchanged{100, 100, 100, 100, 100};

TEST(ApplyPhraseVolume, LaysAnArchOverEachPhrase) {
    TEngineDoc D({OnTheEdges(60), OnTheEdges(62)});
    D.Engine.AnalyzePhrases();
    D.Engine.ApplyPhraseVolume();
    // The first note-on gets the arch's 60 % times the head ratio: the head
    // level of 100 %.
    EXPECT_EQ(D.Note(1).Envelope[1].Volume, 100);
    // Halfway through the phrase, outside the head ramp and at the very start
    // of the foot ramp: the arch's centre alone.
    EXPECT_EQ(D.PointMs(2, 1), 500);
    EXPECT_EQ(D.Note(2).Envelope[1].Volume, 120);
    EXPECT_EQ(D.PointMs(1, 4), 500);
    EXPECT_EQ(D.Note(1).Envelope[4].Volume, 120);
    // The phrase's end lies outside the foot ramp: the arch's end alone.
    EXPECT_EQ(D.PointMs(2, 4), 1000);
    EXPECT_EQ(D.Note(2).Envelope[4].Volume, 60);
    // 10 ms before it: the arch's 61.9 % (62) times the foot ramp's 165.3 %.
    EXPECT_EQ(D.Note(2).Envelope[3].Volume, 103);
}

TEST(ApplyPhraseVolume, HeadAndFootLevelsFromTheDialog) {
    TEngineDoc D({OnTheEdges(60), OnTheEdges(62)});
    // The engine holds head and foot as factors on the arch's end level, so a wanted level is
    // divided by that level: 0.6 x (1.1 / 0.6) gives 110 %.
    D.Engine.EnvPhraseHeadVol = 1.1 / D.Engine.EnvPhraseMinVol;
    D.Engine.EnvPhraseFootVol = 1.3 / D.Engine.EnvPhraseMinVol;
    D.Engine.AnalyzePhrases();
    D.Engine.ApplyPhraseVolume();
    EXPECT_EQ(D.Note(1).Envelope[1].Volume, 110);
    EXPECT_EQ(D.Note(2).Envelope[3].Volume, 133);  // 62 x 1 + (1.3 / 0.6 - 1) x 0.98
}

TEST(ApplyPhraseVolume, LeavesOneNotePhrasesAndNeutralSettingsAlone) {
    const struct {
        const char* Name;
        // In the first row the two rests of 480 ticks add up to exactly the PhraseSpace of 960,
        // which is enough to split the sung notes into two phrases.
        std::vector<TNoteSection> Notes;
        std::function<void(TUtauVetra&)> Set;
    } Cases[] = {
        {"one-note phrases, however long", {Marked(60), Marked(62, "R"), Marked(62, "R"), Marked(64)},
         [](TUtauVetra& E) { E.PhraseSpace = 960; }},
        {"arch, head and foot at 100 %", {Marked(60), Marked(62), Marked(64)},
         [](TUtauVetra& E) {
             // Equal minimum and maximum flatten the arch to a constant 100 %, so only the ramps
             // could still change a volume.
             E.EnvPhraseMinVol = E.EnvPhraseMaxVol = 1.0;
             E.EnvPhraseHeadVol = E.EnvPhraseFootVol = 1.0;
         }},
    };
    for (const auto& C : Cases) {
        TEngineDoc D(C.Notes);
        C.Set(D.Engine);
        D.Engine.AnalyzePhrases();
        D.Engine.ApplyPhraseVolume();
        for (int I = 1; I <= D.Doc.Notes->Count; ++I) EXPECT_EQ(VolumesOf(D.Note(I)), Unchanged) << C.Name << I;
    }
}

TEST(ApplyPhraseVolume, ANegativeArchBeforeThePhraseGivesSilence) {
    TEngineDoc D({OnTheEdges(60, 100), OnTheEdges(62)});
    D.Engine.EnvPhraseMinVol = 0;
    D.Engine.EnvPhraseMaxVol = 2;
    D.Engine.EnvPhraseHeadVol = D.Engine.EnvPhraseFootVol = 1;
    D.Engine.AnalyzePhrases();
    D.Engine.ApplyPhraseVolume();
    // At a tenth of the 1000 ms phrase before its start, the half sine gives 2 x sin(-0.1 pi) =
    // -62 %, which has to be cut to 0.
    ASSERT_EQ(D.PointMs(1, 1), -100);  // in the consonant, before the phrase starts
    EXPECT_EQ(D.Note(1).Envelope[1].Volume, 0);
    EXPECT_EQ(D.Note(1).Envelope[2].Volume, 0);
}

// Each sung note runs linearly from the factor at its start to the factor at its end. In the row
// where the consonant belongs to the predecessor's range, note 1 falls from 100 % to 80 % over 500
// ms; note 2's first point sounds at 460 ms of it and gets 100 - 20 x 0.92 = 82 %.
TEST(ApplyNeighbourDiff, FollowsThePitchDifferenceToTheNeighbours) {
    // Declared outside the table because the rows hold a pointer to it; it has to outlive the
    // loop.
    const TNoteSection SungPrev = Marked(60);
    const struct {
        const char* Name;
        std::vector<TNoteSection> Notes;
        const TNoteSection* Prev;
        double Diff;
        int Index;
        Volumes Expected;
    } Cases[] = {
        {"above both neighbours", {Marked(60), Marked(62), Marked(60)}, nullptr, 0.2, 2,
         {120, 120, 120, 120, 120}},
        // from 120 % at the note-on to 80 % at its end
        {"above the predecessor, below the successor", {Marked(60), Marked(62), Marked(64)}, nullptr, 0.2, 2,
         {119, 118, 82, 81, 118}},
        {"between two rests", {Marked(60, "R"), Marked(62), Marked(60, "r")}, nullptr, 0.2, 2, Unchanged},
        {"after a rest the range starts with the consonant", {Marked(60, "R"), Marked(62, "あ", 50), Marked(60)},
         nullptr, 0.2, 2, {100, 101, 119, 120, 101}},
        {"after a sung note the consonant belongs to the predecessor's range",
         {Marked(60), Marked(62, "あ", 50), Marked(60)}, nullptr, 0.2, 2, {82, 81, 120, 120, 81}},
        {"a negative setting makes higher notes softer", {Marked(60), Marked(62), Marked(60)}, nullptr, -0.2, 2,
         {80, 80, 80, 80, 80}},
        {"a sung context note sets the factor, the range starts with the sound",
         {Marked(62, "あ", 50)}, &SungPrev, 0.2, 1, {120, 119, 101, 100, 119}},
    };
    for (const auto& C : Cases) {
        TEngineDoc D(C.Notes, C.Prev);
        D.Engine.EnvNumDiffVol = C.Diff;
        D.Engine.AnalyzePhrases();
        D.Engine.ApplyNeighbourDiff();
        EXPECT_EQ(VolumesOf(D.Note(C.Index)), C.Expected) << C.Name;
    }
}

}  // namespace
}  // namespace sorvane
