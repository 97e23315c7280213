/*
 * Pins the values a fresh engine starts with, the parsing of note names and the scaling of
 * envelope volumes over a time range, then runs passes on engines that have nothing to work on.
 * The scaling tests load a document through TEngineDoc, which attaches its notes to the engine,
 * call ScaleEnvRange without any analysis pass before it, and read the changed volumes back from
 * the notes.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace sorvane {
namespace {

using testing::TEngineDoc;
using testing::TNoteSection;

TEST(Engine, ConstructorSetsBuiltInValues) {
    const TUtauVetra E;
    EXPECT_EQ(E.Notes, nullptr);
    EXPECT_EQ(E.PhraseSpace, 400);
    EXPECT_EQ(E.PhrasePow, -300);
    EXPECT_EQ(E.PitchCenter, -1.0);
    EXPECT_EQ(E.GensuiCycle, 0.5);
    EXPECT_EQ(E.OnkaiStartDown, -100);
    EXPECT_EQ(E.EnvAttackStart, -20);
    EXPECT_EQ(E.EnvAttackVol, 1.3);
    EXPECT_EQ(E.LongNoteLength, 480);
    EXPECT_EQ(E.WorkCycle, 150);
    // Doubles are compared exactly here, so the expectation is the same quotient and not a rounded
    // 1.6667.
    EXPECT_EQ(E.EnvPhraseHeadVol, 1.0 / 0.6);
    EXPECT_EQ(E.EnvPhraseFootVol, 1.0 / 0.6);
    // Keys are note numbers times 100, so 7200 is C5. WriteParameters replaces entries 1 to 3 and
    // leaves the outer two, 0 and 12000, as they are set here.
    const int Keys[] = {0, 4800, 7200, 8400, 12000};
    const double Ratios[] = {0.1, 0.3, 1.1, 0.5, 0.1};
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(E.EnvNoteVol[I].Key, Keys[I]) << I;
        EXPECT_EQ(E.EnvNoteVol[I].Ratio, Ratios[I]) << I;
    }
    const double Boin[] = {1.0, 1.0, 0.7, 0.75, 0.7, 0.9, 0.5};
    for (int I = 0; I < 7; ++I) EXPECT_EQ(E.EnvBoinVol[I], Boin[I]) << I;
}

// The results follow (octave + 1) * 12 plus the letter's semitone, plus 1 if the middle part is
// exactly "#": A#5 is 72 + 9 + 1 = 82, while A##4 is not raised and stays 60 + 9 = 69.
TEST(Engine, NoteNameToNum) {
    const struct {
        const char* Name;
        int Num;
    } Cases[] = {
        {"C4", 60}, {"C2", 36}, {"A#5", 82}, {"B7", 107}, {"C1", 24}, {"D4", 62}, {"E4", 64},
        {"F4", 65}, {"G4", 67},
        {"C", 0},    // too short
        {"", 0},
        {"C#", 0},   // the last character is no octave: -1, and no middle part
        {"c4", 60},  // letters are case-sensitive; anything else counts as C
        {"C10", 12}, // only the last character is the octave
        {"Cb4", 60}, // only "#" raises
        {"A##4", 69},
    };
    for (const auto& C : Cases) EXPECT_EQ(TUtauVetra::NoteNameToNum(C.Name), C.Num) << C.Name;
}

// One note of 500 ms, sound at its note-on, points 1, 2, 5 at 10, 20, 30 ms
// and 3, 4 at 480, 490 ms, all at 100 %.
const char* const MarkedEnvelope = "Envelope=10,10,10,100,100,100,100,%,10,10,100";

TEST(Engine, ScaleEnvRange) {
    const struct {
        const char* Name;
        double T1, T2, R1, R2;
        std::array<int, 5> Volumes;  // points 1..5 afterwards
    } Cases[] = {
        {"equal ends change nothing", 20, 20, 5, 5, {100, 100, 100, 100, 100}},
        {"linear factor from T1 to T2", 0, 100, 1.0, 2.0, {110, 120, 100, 100, 130}},
        {"reversed ends keep their factors", 100, 0, 2.0, 1.0, {110, 120, 100, 100, 130}},
        {"T1 is inside, T2 outside", 10, 30, 2, 2, {200, 200, 100, 100, 100}},
        {"factor 1 keeps volumes", 0, 1000, 1, 1, {100, 100, 100, 100, 100}},
        {"half rounds up", 0, 1000, 1.125, 1.125, {113, 113, 113, 113, 113}},
        {"negative products become 0", 0, 1000, -1, -1, {0, 0, 0, 0, 0}},
        {"large products stop at 65535", 0, 1000, 1000, 1000, {65535, 65535, 65535, 65535, 65535}},
        {"no number in the range changes nothing", std::nan(""), 1000, 2, 2, {100, 100, 100, 100, 100}},
    };
    // Scaling changes the stored volumes in place, so each case loads its own document; a shared
    // one would multiply the factors up.
    for (const auto& C : Cases) {
        TEngineDoc D({TNoteSection{"あ", 60, 480, 0, 0, MarkedEnvelope}});
        D.Engine.ScaleEnvRange(C.T1, C.T2, C.R1, C.R2);
        for (int Point = 1; Point <= 5; ++Point)
            EXPECT_EQ(D.Note(1).Envelope[Point].Volume, C.Volumes[Point - 1]) << C.Name << ", point " << Point;
    }
}

TEST(Engine, ScaleEnvRangeReachesTheNextNotesConsonant) {
    // The second note's sound starts 60 ms before its note-on, inside the first note.
    TEngineDoc D({TNoteSection{"あ", 60, 480, 0, 0, MarkedEnvelope}, TNoteSection{"い", 60, 480, 60, 0, MarkedEnvelope}});
    // The second sound starts at 500 - 60 = 440 ms, which puts its points 1, 2 and 5 at 450, 460
    // and 470 ms. Its note-on at 500 is the excluded end, so choosing notes by StartMs alone would
    // miss them.
    D.Engine.ScaleEnvRange(0, 500, 0.5, 0.5);
    for (int Point : {1, 2, 5}) {
        EXPECT_EQ(D.Note(1).Envelope[Point].Volume, 50) << Point;
        EXPECT_LT(D.PointMs(2, Point), 500);
        EXPECT_EQ(D.Note(2).Envelope[Point].Volume, 50) << Point;
    }
    // The range applies per point, not per note: this one lies after 500 ms.
    EXPECT_EQ(D.Note(2).Envelope[3].Volume, 100);
}

TEST(Engine, PassesWithoutNotesDoNothing) {
    // Two different empty states are covered: here Notes is still null, below a list is attached
    // but holds no selected note.
    TUtauVetra E;
    E.AnalyzePhrases();
    E.BuildPitchCurves();
    E.InitEnvelopes();
    E.ApplyPitchVolume();
    E.ScaleEnvRange(0, 1, 1, 1);
    TEngineDoc Empty("[#SETTING]\r\nTempo=120\r\n");
    ASSERT_EQ(Empty.Doc.Notes->Count, 0);
    testing::RunAllPasses(Empty.Engine);
    EXPECT_EQ(Empty.Engine.PhraseSpace, 400);
}

}  // namespace
}  // namespace sorvane
