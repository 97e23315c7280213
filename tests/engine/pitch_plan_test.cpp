#include <gtest/gtest.h>

#include <limits>

#include <functional>

#include "engine_fixture.h"

namespace sorvane {
namespace {

using testing::FormatNumber;
using testing::Rest;
using testing::TEngineDoc;
using testing::TNoteSection;
using testing::SungMs;

// The plan of one note: step, then the widths PrepWidth, TransOutWidth,
// TransInWidth, OverWidth, RepeatOutWidth, RepeatInWidth, PhraseAccentWidth,
// then the depths PrepDepth, OverDepth, RepeatDepth, then ArrivalTime.
std::string Plan(const TUtauNote& N) {
    std::string S = std::to_string(N.PitchStep);
    for (double V : {N.PrepWidth, N.TransOutWidth, N.TransInWidth, N.OverWidth, N.RepeatOutWidth,
                     N.RepeatInWidth, N.PhraseAccentWidth})
        S += " " + FormatNumber(V);
    S += " |";
    for (double V : {N.PrepDepth, N.OverDepth, N.RepeatDepth}) S += " " + FormatNumber(V);
    return S + " | " + FormatNumber(N.ArrivalTime);
}

TEST(PlanPitchSegments, PlansAndFitsGestures) {
    const auto Defaults = [](TUtauVetra&) {};
    const struct {
        const char* Name;
        std::vector<TNoteSection> Notes;
        std::function<void(TUtauVetra&)> Set;
        std::vector<std::string> Expected;
    } Cases[] = {
        {"a rise: tail on the previous note, head on the next", {SungMs(60), SungMs(62)}, Defaults,
         // note 1: accent 300 cut to 250; the middle left is 200, so the
         // preparation takes a third; its depth follows in proportion
         {"0 66.666667 50 0 0 0 0 250 | -33.333333 0 0 | 0",
          "2 0 0 50 15 0 0 0 | 0 50 0 | 50"}},
        {"a fall uses the falling values", {SungMs(62), SungMs(60)}, Defaults,
         {"0 0 100 0 0 0 0 250 | 0 0 0 | 0", "-2 0 0 0 15 0 0 0 | 0 -10 0 | 0"}},
        {"the step's size scales nothing", {SungMs(60), SungMs(72)}, Defaults,
         {"0 66.666667 50 0 0 0 0 250 | -33.333333 0 0 | 0",
          "12 0 0 50 15 0 0 0 | 0 50 0 | 50"}},
        {"no preparation width without a preparation depth", {SungMs(60), SungMs(62)},
         [](TUtauVetra& E) { E.PrepPowUp = 0; },
         {"0 0 50 0 0 0 0 250 | 0 0 0 | 0", "2 0 0 50 15 0 0 0 | 0 50 0 | 50"}},
        {"a transition longer than half the note is cut to half", {SungMs(60), SungMs(62, 80)},
         [](TUtauVetra& E) { E.OnkaiStartUp = -40; },
         {"0 70 40 0 0 0 0 250 | -35 0 0 | 0", "2 0 0 40 15 0 0 0 | 0 50 0 | 40"}},
        {"an overshoot longer than the middle is dropped with its depth", {SungMs(60), SungMs(62, 60)},
         [](TUtauVetra& E) { E.YuriCycle = 100; },
         {"0 66.666667 50 0 0 0 0 250 | -33.333333 0 0 | 0", "2 0 0 30 0 0 0 0 | 0 0 0 | 30"}},
        {"a middle of 150 left after the repeat accent halves the preparation",
         {SungMs(60), SungMs(60), SungMs(60, 250), SungMs(62)},
         [](TUtauVetra& E) {
             E.NoteLen = 200;
             E.PhraseLen = 0;
             E.OnkaiStartUp = 0;
             E.OnkaiLenUp = 0;
         },
         // the second note of the run gets no accent, the third does; its
         // depth counts the lead-in in the second note too
         {"0 0 0 0 0 0 0 0 | 0 0 0 | 0", "0 0 0 0 0 100 0 0 | 0 0 0 | 0",
          "0 50 0 0 0 0 100 0 | -25 0 -50 | 0", "2 0 0 0 15 0 0 0 | 0 50 0 | 0"}},
        {"a phrase head's previous note gets no tail", {SungMs(60), Rest(480), SungMs(62)}, Defaults,
         {"0 0 0 0 0 0 0 250 | 0 0 0 | 0", "0 0 0 0 0 0 0 0 | 0 0 0 | 0",
          "0 0 0 0 0 0 0 250 | 0 0 0 | 0"}},
        {"a short rest takes the tail; the step is taken from the sung note before it",
         {SungMs(60), Rest(120), SungMs(62)}, Defaults,
         // the rest lasts 125 ms: half of it for the transition, a third of the rest for the preparation
         {"0 0 0 0 0 0 0 250 | 0 0 0 | 0", "0 25 50 0 0 0 0 0 | -12.5 0 0 | 0",
          "2 0 0 50 15 0 0 0 | 0 50 0 | 50"}},
        {"the first sung note after a short leading rest is planned as a head",
         {Rest(120), SungMs(62)}, Defaults,
         {"0 0 0 0 0 0 0 0 | 0 0 0 | 0", "0 0 0 0 0 0 0 250 | 0 0 0 | 0"}},
        {"a note between a rise and a fall carries both", {SungMs(60), SungMs(62), SungMs(60)}, Defaults,
         {"0 66.666667 50 0 0 0 0 250 | -33.333333 0 0 | 0",
          "2 0 100 50 15 0 0 0 | 0 50 0 | 50", "-2 0 0 0 15 0 0 0 | 0 -10 0 | 0"}},
        {"the last note gets no tail", {SungMs(60), SungMs(62)},
         [](TUtauVetra& E) { E.OnkaiStartUp = -250; },
         {"0 0 250 0 0 0 0 250 | 0 0 0 | 0", "2 0 0 -150 15 0 0 0 | 0 50 0 | -150"}},
    };
    for (const auto& C : Cases) {
        TEngineDoc D(C.Notes);
        C.Set(D.Engine);
        D.Engine.AnalyzePhrases();
        D.Engine.PlanPitchSegments();
        for (int I = 1; I <= D.Doc.Notes->Count; ++I)
            EXPECT_EQ(Plan(D.Note(I)), C.Expected[I - 1]) << C.Name << ", note " << I;
    }
}

TEST(PlanPitchSegments, RewritesThePlanFromScratch) {
    TEngineDoc D({SungMs(60), SungMs(62)});
    D.Engine.AnalyzePhrases();
    D.Engine.PlanPitchSegments();
    D.Engine.OverPowUp = 0;
    D.Engine.PlanPitchSegments();
    EXPECT_EQ(Plan(D.Note(2)), "2 0 0 50 15 0 0 0 | 0 0 0 | 50");
    EXPECT_EQ(D.Note(1).PrepWidth, 200.0 / 3);  // not shortened twice
}

// Note numbers set in memory far beyond any file's: the step between them
// must not overflow (the sanitizer build reports it), only its sign counts.
TEST(PlanPitchSegments, NoteNumbersAtTheEndsOfTheirRangeStepWithoutOverflow) {
    TEngineDoc D({SungMs(60), SungMs(62), SungMs(64)});
    D.Note(1).NoteNum = std::numeric_limits<int>::max();
    D.Note(2).NoteNum = std::numeric_limits<int>::min();
    D.Note(3).NoteNum = std::numeric_limits<int>::max();
    D.Engine.AnalyzePhrases();
    D.Engine.PlanPitchSegments();
    EXPECT_LT(D.Note(2).PitchStep, 0);
    EXPECT_GT(D.Note(3).PitchStep, 0);
}

}  // namespace
}  // namespace sorvane
