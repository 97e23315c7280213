/*
 * Checks the pitch curves written onto notes: the opening of a phrase, the step from one pitch to
 * the next, the accent on repeated notes and the wobble that follows. Tests change settings first,
 * then run AnalyzePhrases and BuildPitchCurves in that order and read the points of one or more
 * notes. Times are in ms from the note-on and pitches in cents from the note's own pitch, so a
 * curve normally ends at 0. The later tests cover limits: the number of points, extreme settings
 * and notes outside the selection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine_fixture.h"

namespace sorvane {
namespace {

using testing::FormatNumber;
using testing::Rest;
using testing::TEngineDoc;
using testing::TNoteSection;
using testing::SungMs;

// A note's curve as "time,pitch,shape" per point; pitch relative to the note.
std::string Curve(const TUtauNote& N) {
    std::string S;
    for (const TPortaPoint& P : N.Portamento.Points)
        S += (S.empty() ? "" : " ") + FormatNumber(P.Time) + "," + FormatNumber(P.Pitch) + "," + (P.Shape ? std::string(1, P.Shape) : "");
    return S;
}

// Takes away the swings but not the period: the return after an overshoot still takes a quarter of
// it, from 50 to 57.5 ms with a period of 30. A GensuiCycle of 1.0 keeps the period from growing
// before that.
void NoWobble(TUtauVetra& E) {
    E.PitchCenter = 0;
    E.YuriPow = 0;
    E.NomalPow = 0;
    E.GensuiPow = 0;
    E.GensuiCycle = 1.0;
}

// A step's curve starts in the previous note. From 60 to 62 the transition begins at -50 ms and
// its preparation 66.67 ms earlier, hence -116.67 at -200 cents; it dips a further 33.33 cents,
// then overshoots to 50 at 50 ms. In the steady wobble a swing takes 150 ms, half the period of
// 300. After the one at 450 ms the next would end at 600: too far beyond a 500 ms note, so the
// last swing moves onto the pitch, but within 75 ms of a 560 ms note, so it ends there.
TEST(BuildPitchCurves, BuildsOpeningsAndWobble) {
    const struct {
        const char* Name;
        std::vector<TNoteSection> Notes;
        std::function<void(TUtauVetra&)> Set;
        int Index;  // the note whose curve is checked
        std::string Expected;
    } Cases[] = {
        {"phrase opening without pre-utterance", {SungMs(60, 1000)}, NoWobble, 1,
         "-5,0, 0,-300,L 300,0,S"},
        {"phrase opening holds the accent through the consonant", {SungMs(60, 1000, 50)}, NoWobble, 1,
         "-55,0, -50,-300,L 0,-300,L 300,0,S"},
        {"phrase opening without accent", {SungMs(60, 1000, 50)},
         [](TUtauVetra& E) {
             NoWobble(E);
             E.PhrasePow = 0;
         },
         1, "-50,0, 0,0,L 300,0,S"},
        {"phrase opening with the wobble: the first swing goes against the accent", {SungMs(60, 500)},
         [](TUtauVetra&) {}, 1,
         // q 30, 60, 120, 240; swings +30, -24, +19.2, -15.36: with the
         // centre at -1 a rise lands on the pitch, a fall goes twice as deep;
         // the last swing is moved onto the pitch
         "-5,0, 0,-300,L 250,0,S 265,0,S 295,-48,S 355,0,S 475,0,S"},
        {"same pitch without accent and without wobble: no points", {SungMs(60), SungMs(60)}, NoWobble, 2, ""},
        {"same pitch without accent: the wobble starts at 0 on the first swing's pitch",
         {SungMs(60), SungMs(60)}, [](TUtauVetra&) {}, 2, "0,-20, 150,-20,S 300,0,S 450,0,S"},
        {"a swing passing the end by at most a quarter period lands on the end",
         {SungMs(60), SungMs(60, 560)}, [](TUtauVetra&) {}, 2,
         "0,-20, 150,-20,S 300,0,S 450,-20,S 560,0,S"},
        {"repeat accent on the third note of a run", {SungMs(60), SungMs(60), SungMs(60)}, NoWobble, 3,
         "-50,0, 0,-50,S 100,0,R"},
        {"step with overshoot, wobble off: a round return after a quarter period",
         {SungMs(60), SungMs(62)}, NoWobble, 2, "-116.666667,-200, -50,-233.333333,S 50,50,S 57.5,0,R"},
        {"step with the wobble: after a rise the first swing goes down", {SungMs(60), SungMs(62)},
         [](TUtauVetra&) {}, 2,
                  // the fifth swing would end 60 ms after the note, within a quarter period
         "-116.666667,-200, -50,-233.333333,S 50,50,S 80,-48,S 140,0,S 260,-30.72,S 410,0,S 500,0,S"},
        {"a note too short for a swing: the overshoot lands on the pitch",
         {SungMs(60), SungMs(62, 120), SungMs(64)}, [](TUtauVetra&) {}, 2,
         "-116.666667,-200, -50,-233.333333,S 50,0,S"},
        {"after a short rest: tail from the rest, start pitch from the sung note before it",
         {SungMs(60), Rest(120), SungMs(62)}, NoWobble, 3, "-75,-200, -50,-212.5,S 50,50,S 57.5,0,R"},
        {"a rest has no curve", {SungMs(60), Rest(120), SungMs(62)}, [](TUtauVetra&) {}, 2, ""},
        {"the first sung note after a short leading rest opens like a phrase head",
         {Rest(120), SungMs(62, 1000)}, NoWobble, 2, "-5,0, 0,-300,L 300,0,S"},
        {"points stay in the order added when a late transition start is kept",
         {SungMs(60), SungMs(62, 100)},
         [](TUtauVetra& E) {
             NoWobble(E);
             // The transition now starts at 80 ms although the arrival is cut to half of the 100
             // ms note, at 50 ms. The curve therefore runs backwards in time, and sorting the
             // points would change it.
             E.OnkaiStartUp = 80;
             E.PrepPowUp = 0;
         },
         2, "80,-200, 50,50,S 57.5,0,R"},
    };
    for (const auto& C : Cases) {
        TEngineDoc D(C.Notes);
        C.Set(D.Engine);
        D.Engine.AnalyzePhrases();
        D.Engine.BuildPitchCurves();
        EXPECT_EQ(Curve(D.Note(C.Index)), C.Expected) << C.Name;
    }
}

TEST(BuildPitchCurves, FitShrinksThePreUtteranceOfTheOpening) {
    // A previous note of 240 ticks at tempo 120 lasts 250 ms; pre-utterance 200
    // and overlap 50 must fit into half of it: 200 x 125 / 150 = 166.67 ms.
    TEngineDoc D({Rest(240), TNoteSection{"あ", 60, 960, 200, 50, ""}});
    NoWobble(D.Engine);
    D.Engine.AnalyzePhrases();
    D.Engine.BuildPitchCurves();
    EXPECT_DOUBLE_EQ(D.Note(2).GetPreUtterance(), 200.0 * 125 / 150);
    EXPECT_DOUBLE_EQ(D.Note(2).GetVoiceOverlap(), 50.0 * 125 / 150);
    // The accent is held from the shortened pre-utterance, not from the 200 ms in the file, and
    // the lead-in point lies 5 ms before it.
    EXPECT_EQ(Curve(D.Note(2)), "-171.666667,0, -166.666667,-300,L 0,-300,L 300,0,S");
}

TEST(BuildPitchCurves, WobbleDepthAndPeriodStayWithinTheSteadyValues) {
    TEngineDoc D({SungMs(60, 3000)});
    D.Engine.PhrasePow = 0;
    D.Engine.PitchCenter = 0;
    D.Engine.GensuiCycle = 1.0;
    D.Engine.YuriCycle = 500;  // above NomalCycle, so the steady period applies at once
    D.Engine.AnalyzePhrases();
    D.Engine.BuildPitchCurves();
    const auto& Points = D.Note(1).Portamento.Points;
    ASSERT_GT(Points.size(), 5u);
    // Starts past the opening and stops before the last point, because a final swing may be moved
    // onto the pitch or the note's end and then has neither full depth nor full period.
    for (std::size_t I = 4; I + 1 < Points.size(); ++I) {
        EXPECT_DOUBLE_EQ(Points[I].Time - Points[I - 1].Time, 150) << I;  // half of NomalCycle 300
        EXPECT_EQ(std::fabs(Points[I].Pitch), 10) << I;                   // never below NomalPow
    }
    // The period is held at the steady 300 although the wobble was set to begin with 500.
    EXPECT_EQ(D.Engine.WorkCycle, 300);
}

TEST(BuildPitchCurves, LongNoteEndsOnASwingWhenItsCurveIsFull) {
    TEngineDoc D({SungMs(60, 20000)});
    D.Engine.PitchCenter = 0;  // every swing off the pitch, none exactly on it
    D.Engine.AnalyzePhrases();
    D.Engine.BuildPitchCurves();
    const auto& Points = D.Note(1).Portamento.Points;
    // A curve holds at most 50 points. At 150 ms a swing these cover only about 7.5 s of the 20 s
    // note, so the wobble stops early and its last swing stays where it is.
    ASSERT_EQ(Points.size(), 50u);
    EXPECT_NE(Points.back().Pitch, 0);
    EXPECT_LT(Points.back().Time, 20000);
}

TEST(BuildPitchCurves, OddSettingsEndEveryWobble) {
    const std::function<void(TUtauVetra&)> Settings[] = {
        [](TUtauVetra& E) { E.GensuiCycle = 0; },
        [](TUtauVetra& E) { E.GensuiCycle = -1; },
        [](TUtauVetra& E) { E.NomalCycle = 0; },
        [](TUtauVetra& E) { E.NomalCycle = -300; },
        [](TUtauVetra& E) { E.YuriCycle = 0; },
        [](TUtauVetra& E) { E.NomalCycle = 1e-300; E.GensuiCycle = 1; },
        [](TUtauVetra& E) { E.GensuiCycle = 50; },
        [](TUtauVetra& E) { E.NomalCycle = std::nan(""); },
        [](TUtauVetra& E) { E.GensuiCycle = 1e-300; },
        // the wobble off: only the return after the overshoot uses the period
        [](TUtauVetra& E) { E.PitchCenter = E.YuriPow = E.NomalPow = 0; E.GensuiCycle = 0; },
        [](TUtauVetra& E) { E.PitchCenter = E.YuriPow = E.NomalPow = 0; E.GensuiCycle = -1; },
    };
    int Case = 0;
    for (const auto& Set : Settings) {
        // Notes this long mean that time alone cannot end the wobble soon. With a period of
        // 1e-300, adding it to a time such as 300 does not change the double at all, so the loop
        // needs another way to stop. The pitches cover an opening, a rise, repeats and a fall.
        TEngineDoc D({SungMs(60, 1e9), SungMs(62, 1e9), SungMs(62, 1e9), SungMs(62, 1e9), SungMs(60, 1e9)});
        Set(D.Engine);
        D.Engine.AnalyzePhrases();
        D.Engine.BuildPitchCurves();
        // Getting here already shows that the call returned; the checks then rule out infinities
        // and NaN in each point.
        for (int I = 1; I <= 5; ++I)
            for (const TPortaPoint& P : D.Note(I).Portamento.Points) {
                EXPECT_TRUE(std::isfinite(P.Time)) << Case << " note " << I;
                EXPECT_TRUE(std::isfinite(P.Pitch)) << Case << " note " << I;
            }
        ++Case;
    }
}

TEST(BuildPitchCurves, ContextNotesKeepTheirCurves) {
    const TNoteSection Prev{"あ", 60, 480, 0, 0, "PBS=0;0\r\nPBW=100\r\nPBY=50"};
    TEngineDoc D({SungMs(62)}, &Prev, &Prev);
    const std::string Loaded = Curve(*D.Doc.Notes->GetNote(0));
    // Makes sure a curve was loaded; otherwise the comparisons below would hold for two empty
    // curves. PBY counts in tenths of a semitone, so 50 becomes 500 cents.
    ASSERT_EQ(Loaded, "0,0, 100,500,S");
    D.Engine.AnalyzePhrases();
    D.Engine.BuildPitchCurves();
    EXPECT_EQ(Curve(*D.Doc.Notes->GetNote(0)), Loaded);
    EXPECT_EQ(Curve(*D.Doc.Notes->GetNote(2)), Loaded);
    EXPECT_NE(Curve(D.Note(1)), "");
}

}  // namespace
}  // namespace sorvane
