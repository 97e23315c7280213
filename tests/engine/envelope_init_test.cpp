#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace sorvane {
namespace {

using testing::FormatNumber;
using testing::Rest;
using testing::SungMs;
using testing::TEngineDoc;
using testing::TNoteSection;

// Points in time order 1, 2, 5, 3, 4 as "time:volume", times in ms from the
// start of the note's sound, then the arrival time after the note-on.
std::string Envelope(const TUtauNote& N) {
    std::string S;
    for (int Point : {1, 2, 5, 3, 4})
        S += FormatNumber(N.Envelope[Point].Time) + ":" + std::to_string(N.Envelope[Point].Volume) + " ";
    return S + "| " + FormatNumber(N.ArrivalTime);
}

TNoteSection WithEnvelope(TNoteSection Note, const char* Envelope) {
    Note.Extra = std::string("Envelope=") + Envelope;
    return Note;
}

// Two notes that already crossfade: the second note's fade-in and the first
// note's fade-out both match the second note's overlap of 30 ms.
std::vector<TNoteSection> Crossfading(double SecondPre) {
    TNoteSection Second = WithEnvelope(SungMs(62, 500, SecondPre), "30,5,35,0,100,100,0,%,0");
    Second.Overlap = 30;
    return {WithEnvelope(SungMs(60), "0,5,35,0,100,100,0,%,30"), Second};
}

TEST(InitEnvelopes, ShapesEveryKindOfNote) {
    const struct {
        const char* Name;
        std::vector<TNoteSection> Notes;
        double AttackVol;
        std::vector<std::string> Expected;  // per selected note; empty: not checked
    } Cases[] = {
        {"after a rest with a 50 ms consonant", {Rest(480), SungMs(60, 500, 50)}, 1.3,
         {"", "10:100 30:130 50:100 360:100 515:100 | -20"}},
        {"a 10 ms consonant puts the peak 5 ms after the sound's start", {Rest(480), SungMs(60, 500, 10)},
         1.3, {"", "2.5:100 5:130 25:100 325:100 475:100 | -5"}},
        {"a note too short for its fade-out: point 4 at 5 ms after the note-on, the peak pulled back",
         {Rest(480), SungMs(60, 10, 2)}, 1.3, {"", "1:100 2:100 4.5:100 6.166667:100 7:100 | 0"}},
        {"a kept crossfade: the first note keeps point 4, the second its point 1 with the peak at 5",
         Crossfading(60), 1.3,
         {"2.5:100 5:130 25:100 301.666667:100 440:100 | 5", "30:100 35:100 40:130 60:100 525:100 | -20"}},
        {"a crossfade whose fade-in ends after the note-on gets no attack", Crossfading(20), 1.3,
         {"", "30:100 143.75:100 257.5:100 371.25:100 485:100 | 0"}},
        {"115 %: the rounded peak after a crossfade, the truncated one otherwise", Crossfading(60), 1.15,
         {"2.5:100 5:114 25:100 301.666667:100 440:100 | 5", "30:100 35:100 40:115 60:100 525:100 | -20"}},
    };
    for (const auto& C : Cases) {
        TEngineDoc D(C.Notes);
        D.Engine.EnvAttackVol = C.AttackVol;
        D.Engine.AnalyzePhrases();
        D.Engine.InitEnvelopes();
        for (int I = 1; I <= D.Doc.Notes->Count; ++I) {
            if (C.Expected[I - 1].empty()) continue;
            EXPECT_EQ(Envelope(D.Note(I)), C.Expected[I - 1]) << C.Name << ", note " << I;
            EXPECT_TRUE(D.Note(I).Envelope[5].Used) << C.Name;
        }
    }
}

TEST(InitEnvelopes, MarksCrossfadesAndResetsIntensityOfSungNotesOnly) {
    TNoteSection Loud = SungMs(60);
    Loud.Extra = "Intensity=80";
    TNoteSection QuietRest = Rest(480);
    QuietRest.Extra = "Intensity=80\r\nEnvelope=10,10,10,50,60,70,80,%,10";
    std::vector<TNoteSection> Notes = Crossfading(60);
    Notes.insert(Notes.begin(), {Loud, QuietRest});
    TEngineDoc D(Notes);
    D.Engine.AnalyzePhrases();
    D.Engine.InitEnvelopes();
    EXPECT_EQ(D.Note(1).Intensity, 100);
    EXPECT_EQ(D.Note(2).Intensity, 80);
    EXPECT_EQ(Envelope(D.Note(2)), "10:50 20:60 20:0 480:70 490:80 | 0");
    EXPECT_FALSE(D.Note(2).Envelope[5].Used);
    const bool Crossfades[] = {false, false, false, true};
    for (int I = 1; I <= 4; ++I) EXPECT_EQ(D.Note(I).CrossfadeWithPrev, Crossfades[I - 1]) << I;
}

TEST(InitEnvelopes, FilePointsAtZeroMoveOntoTheirNeighboursFirst) {
    // Point 1 at width 0 and volume 0 moves onto point 2 (5 ms), so a fade-in
    // of 5 ms with an overlap of 5 ms and a previous fade-out of 5 ms is a crossfade.
    TNoteSection Second = WithEnvelope(SungMs(62, 500, 60), "0,5,35,0,100,100,0,%,0");
    Second.Overlap = 5;
    TEngineDoc D({WithEnvelope(SungMs(60), "0,5,35,0,100,100,0,%,5"), Second});
    D.Engine.AnalyzePhrases();
    D.Engine.InitEnvelopes();
    EXPECT_TRUE(D.Note(2).CrossfadeWithPrev);
    EXPECT_EQ(D.Note(2).Envelope[1].Time, 5);
}

}  // namespace
}  // namespace sorvane
