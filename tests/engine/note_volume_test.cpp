/*
 * Checks four passes that change envelope volumes note by note: the swell of long notes, the ratio
 * of the sung vowel, the curve over pitch and the softening of repeated notes. The tests build a
 * small document, adjust engine settings where needed, run one pass and compare the volumes of a
 * note's five envelope points. Point 5 is listed last although it lies between points 2 and 3 in
 * time. AnalyzePhrases runs before the pass except in the pitch curve tests, which work on the
 * notes as loaded.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"

namespace sorvane {
namespace {

using testing::Rest;
using testing::TEngineDoc;
using testing::TNoteSection;
using testing::Marked;
using testing::VolumesOf;
using Volumes = testing::TVolumes;

// In the first row points 1 to 5 end up at 10, 20, 480, 494 and 30 ms. Point 1 comes before the
// swell and keeps 100 %, point 5 gets 50 + 90 x 10 / 313.3 = 53 %, and point 3 gets 50 + 90 x 20 /
// 166.7 = 61 %.
TEST(SwellLongNotes, SwellsLongSungNotes) {
    const struct {
        const char* Name;
        std::vector<TNoteSection> Notes;
        double LongVol;
        bool NextCrossfades;
        // Point 3 is at 480 ms and the note ends at 500 ms, so 480 + 0.7 x 20 gives 494; 490 means
        // the pass left point 4 where it was.
        double Point4Ms;   // note 1, from the start of its sound
        Volumes Expected;  // note 1; all 0: not checked
    } Cases[] = {
        // from the attack's end (20 ms) 50 % rising to 140 % at two thirds
        // (333.3 ms), falling back to 50 % at the end; point 4 goes 70 % of
        // the way from point 3 to the end
        {"a long note", {Marked()}, 1.4, false, 494, {100, 50, 61, 53, 53}},
        {"exactly the long length", {Marked(60, "あ", 0, 480)}, 1.4, false, 494, {100, 50, 61, 53, 53}},
        {"a shorter note is left alone", {Marked(60, "あ", 0, 479)}, 1.4, false, 488.958333,
         {100, 100, 100, 100, 100}},
        {"a rest is left alone", {Marked(60, "R")}, 1.4, false, 490, {100, 100, 100, 100, 100}},
        {"a successor crossfading in keeps point 4", {Marked(), Marked()}, 1.4, true, 490,
         {100, 50, 61, 55, 53}},
        {"120 %: point 4 at 70 % even after a vowel prefix", {Marked(60, "a あ")}, 1.2, false, 494, {}},
        {"121 % after a vowel prefix: point 4 at two thirds", {Marked(60, "a あ")}, 1.21, false,
         333.333333, {}},
        {"121 % without a vowel prefix: point 4 at 70 %", {Marked(60, "あ")}, 1.21, false, 494, {}},
    };
    for (const auto& C : Cases) {
        TEngineDoc D(C.Notes);
        D.Engine.EnvLongVol = C.LongVol;
        D.Engine.AnalyzePhrases();
        // The flag goes on the successor while the checks read note 1: the pass has to look one
        // note ahead before it moves point 4.
        if (C.NextCrossfades) D.Note(2).CrossfadeWithPrev = true;
        D.Engine.SwellLongNotes();
        // Compared as text, so that two thirds of 500 ms matches 333.333333 after rounding to six
        // decimals.
        EXPECT_EQ(testing::FormatNumber(D.Note(1).Envelope[4].Time), testing::FormatNumber(C.Point4Ms))
            << C.Name;
        if (C.Expected != Volumes{}) {
            EXPECT_EQ(VolumesOf(D.Note(1)), C.Expected) << C.Name;
        }
    }
}

// Points 1, 2 and 5 of the second note lie 50, 40 and 30 ms before its note-on, while the first
// note's vowel still sounds, so they take that vowel's ratio. Points 3 and 4 take the note's own.
TEST(ApplyVowelVolume, ScalesByTheVowelThatSingsEachPart) {
    const struct {
        const char* Name;
        TNoteSection First;
        const char* Lyric;  // of the second note, sung 60 ms before its note-on
        Volumes Second;
    } Cases[] = {
        {"the consonant lies in a preceding あ", Marked(60, "あ"), "い", {100, 100, 70, 70, 100}},
        {"the consonant lies in a preceding い", Marked(60, "い"), "あ", {70, 70, 100, 100, 70}},
        {"after a rest the note scales its own consonant", Marked(60, "R"), "い", {70, 70, 70, 70, 70}},
        {"a lyric without kana keeps 100 %", Marked(60, "R"), "ka", {100, 100, 100, 100, 100}},
        {"ん", Marked(60, "R"), "ん", {50, 50, 50, 50, 50}},
    };
    for (const auto& C : Cases) {
        TEngineDoc D({C.First, Marked(62, C.Lyric, 60)});
        D.Engine.AnalyzePhrases();
        D.Engine.ApplyVowelVolume();
        EXPECT_EQ(VolumesOf(D.Note(2)), C.Second) << C.Name;
    }
}

TEST(ApplyVowelVolume, NeutralRatiosChangeNothing) {
    TEngineDoc D({Marked(60, "い"), Marked(62, "う", 60), Marked(64, "ka", 30)});
    // The ratios are indexed from 1 to 6, not from 0.
    for (int I = 1; I <= 6; ++I) D.Engine.EnvBoinVol[I] = 1.0;
    D.Engine.AnalyzePhrases();
    D.Engine.ApplyVowelVolume();
    for (int I = 1; I <= 3; ++I) EXPECT_EQ(VolumesOf(D.Note(I)), (Volumes{100, 100, 100, 100, 100})) << I;
}

TEST(ApplyPitchVolume, FollowsThePitchThatSounds) {
    const auto InOrder = [](TUtauVetra&) {};
    const struct {
        const char* Name;
        std::vector<TNoteSection> Notes;
        std::function<void(TUtauVetra&)> Set;
        int Index;
        Volumes Expected;
    } Cases[] = {
        {"between C3 and C5", {Marked(60)}, InOrder, 1, {70, 70, 70, 70, 70}},
        {"exactly on a key", {Marked(72)}, InOrder, 1, {110, 110, 110, 110, 110}},
        {"between C6 and the upper end", {Marked(90)}, InOrder, 1, {43, 43, 43, 43, 43}},
        {"at the highest key", {Marked(120)}, InOrder, 1, {10, 10, 10, 10, 10}},
        {"above the highest key", {Marked(127)}, InOrder, 1, {10, 10, 10, 10, 10}},
        {"below the lowest key", {Marked(-5)}, InOrder, 1, {10, 10, 10, 10, 10}},
        {"keys entered out of order", {Marked(60)},
         [](TUtauVetra& E) { std::swap(E.EnvNoteVol[1], E.EnvNoteVol[3]); }, 1, {70, 70, 70, 70, 70}},
        {"a point before every sound is left alone",
         {TNoteSection{"あ", 72, 480, 0, 0, "Envelope=-10,20,10,100,100,100,100,%,10,10,100"}}, InOrder, 1,
         {100, 110, 110, 110, 110}},
        {"the next note's consonant sounds at the previous pitch", {Marked(60), Marked(72, "い", 60)},
         InOrder, 2, {70, 70, 110, 110, 70}},
        {"pitch bends count", {TNoteSection{"あ", 60, 480, 0, 0,
                                         "Envelope=250,10,10,100,100,100,100,%,10,10,100\r\n"
                                         "PBS=0;0\r\nPBW=500\r\nPBY=120"}},
         InOrder, 1, {90, 91, 108, 109, 92}},
    };
    for (const auto& C : Cases) {
        TEngineDoc D(C.Notes);
        // This may leave the curve unsorted. The expected volumes stay those of the sorted curve,
        // so the pass has to order the keys before looking one up.
        C.Set(D.Engine);
        D.Engine.ApplyPitchVolume();
        EXPECT_EQ(VolumesOf(D.Note(C.Index)), C.Expected) << C.Name;
    }
}

TEST(ApplyPitchVolume, SortsTheCurveByKey) {
    TEngineDoc D({Marked(60)});
    std::swap(D.Engine.EnvNoteVol[1], D.Engine.EnvNoteVol[3]);
    D.Engine.EnvNoteVol[0].Key = 7200;
    D.Engine.ApplyPitchVolume();
    // exchange sort: equal keys are never exchanged with each other, but
    // earlier exchanges may already have moved them
    const int Keys[] = {4800, 7200, 7200, 8400, 12000};
    // The entries start as 7200/0.1, 8400/0.5, 7200/1.1, 4800/0.3 and 12000/0.1. Exchanging 4800
    // to the front throws 7200/0.1 back to fourth place, behind 7200/1.1. A stable sort would keep
    // 0.1 ahead of 1.1 and fail here.
    const double Ratios[] = {0.3, 1.1, 0.1, 0.5, 0.1};
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(D.Engine.EnvNoteVol[I].Key, Keys[I]) << I;
        EXPECT_EQ(D.Engine.EnvNoteVol[I].Ratio, Ratios[I]) << I;
    }
}

TEST(ApplyEvenRepeats, SoftensEvenNotesOfARun) {
    TEngineDoc D({Marked(60), Marked(60), Marked(60), Marked(60, "R"), Marked(60)});
    D.Engine.AnalyzePhrases();
    D.Engine.ApplyEvenRepeats();
    // Only the second note is even in its run. The rest ends that run, so the fifth note counts as
    // the first of a new one.
    const int Middle[] = {100, 70, 100, 100, 100};
    for (int I = 1; I <= 5; ++I)
        EXPECT_EQ(VolumesOf(D.Note(I)), (Volumes{Middle[I - 1], Middle[I - 1], Middle[I - 1], Middle[I - 1],
                                                 Middle[I - 1]}))
            << I;
}

}  // namespace
}  // namespace sorvane
