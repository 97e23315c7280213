// Phrase and neighbour volume rules: a half-sine arch over each phrase, quiet
// at both ends and loud in the middle, with its own levels for the start of
// the phrase's first note and the end of its last; and a note louder where
// it lies above its neighbour, softer where below, blending from the side of
// the preceding note to the side of the following one.
#include <cmath>

#include "document/notes.h"
#include "engine/engine.h"
#include "engine/envelope_volume.h"
#include "engine/note_lookup.h"
#include "engine/scale_steps.h"
#include "engine/pass_support.h"

namespace sorvane {
namespace {

constexpr double Pi = 3.14159265358979323846;

// The factor for one side: up by Diff when the note is higher than the
// sung neighbour, down when lower; a missing or resting neighbour adds none.
double SideFactor(const TUtauNote& Note, const TUtauNote* Neighbour, double Diff) {
    if (!Neighbour || IsRestLyric(Neighbour->Lyric)) return 1.0;  // "R" or "r" exactly
    if (Note.NoteNum < Neighbour->NoteNum) return 1 - Diff;
    if (Note.NoteNum > Neighbour->NoteNum) return 1 + Diff;
    return 1.0;
}

}  // namespace

void TUtauVetra::ApplyPhraseVolume() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    // Per note: the arch over its own points, then its head's and tail's ranges.
    std::vector<std::array<double, 5>>& Factors = FactorRoom();
    CollectSteps(3, [&](TUtauNote& Note, int I, TScaleStep* Steps) {
        if (!IsSung(&Note) || (Note.PhraseHead && Note.PhraseTail)) return;
        const double Start = Note.StartMs;
        const double Dur = DurationMs(Note);
        const double SoundStart = Start - Note.GetPreUtterance();
        const double PhraseMs = Note.PhraseEndTime - Note.PhraseStartTime;
        std::array<double, 5>& F = Factors[static_cast<std::size_t>(I - 1)];
        for (int Point = 1; Point <= 5; ++Point) {
            const double X = EnvPointTime(SoundStart, Note, Point) - Note.PhraseStartTime;
            F[Point - 1] = EnvPhraseMinVol + (EnvPhraseMaxVol - EnvPhraseMinVol) * std::sin(Pi / PhraseMs * X);
        }
        Steps[0].Kind = TScaleStep::Own;
        Steps[0].Note = I;
        Steps[0].Factors = F.data();
        if (Note.PhraseHead) Steps[1] = RangeStep(Start, Start + Dur, EnvPhraseHeadVol, 1.0);
        if (Note.PhraseTail) Steps[2] = RangeStep(Start, Start + Dur, 1.0, EnvPhraseFootVol);
    });
    RunSteps();
}

void TUtauVetra::ApplyNeighbourDiff() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    CollectSteps(1, [this](TUtauNote& Note, int, TScaleStep* Steps) {
        if (!IsSung(&Note)) return;
        const double Start = Note.StartMs;
        const double Dur = DurationMs(Note);
        const double FPrev = SideFactor(Note, Note.PrevNote, EnvNumDiffVol);
        const double FNext = SideFactor(Note, Note.NextNote, EnvNumDiffVol);
        // Next to a rest the range takes in the note's consonant or runs to
        // its end; next to a sung note it starts and ends at the arrival.
        const double From = IsSung(Note.PrevNote) ? Start + Note.ArrivalTime : Start - Note.GetPreUtterance();
        const double To = IsSung(Note.NextNote) ? Start + Dur + Note.ArrivalTime : Start + Dur;
        Steps[0] = RangeStep(From, To, FPrev, FNext);
    });
    RunSteps();
}

}  // namespace sorvane
