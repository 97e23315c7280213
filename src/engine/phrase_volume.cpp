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
    CollectSteps([this](TUtauNote& Note, int I, TStepBlock& Block) {
        if (!IsSung(&Note) || (Note.PhraseHead && Note.PhraseTail)) return;
        const double Start = Note.StartMs;
        const double Dur = DurationMs(Note);
        const double SoundStart = Start - Note.GetPreUtterance();
        const double PhraseMs = Note.PhraseEndTime - Note.PhraseStartTime;
        std::array<double, 5> F;
        for (int Point = 1; Point <= 5; ++Point) {
            const double X = EnvPointTime(SoundStart, Note, Point) - Note.PhraseStartTime;
            F[Point - 1] = EnvPhraseMinVol + (EnvPhraseMaxVol - EnvPhraseMinVol) * std::sin(Pi / PhraseMs * X);
        }
        Block.AddOwn(I, F);
        if (Note.PhraseHead) Block.AddRange(Start, Start + Dur, EnvPhraseHeadVol, 1.0);
        if (Note.PhraseTail) Block.AddRange(Start, Start + Dur, 1.0, EnvPhraseFootVol);
    });
    RunSteps();
}

void TUtauVetra::ApplyNeighbourDiff() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    CollectSteps([this](TUtauNote& Note, int, TStepBlock& Block) {
        if (!IsSung(&Note)) return;
        const double Start = Note.StartMs;
        const double Dur = DurationMs(Note);
        const double FPrev = SideFactor(Note, Note.PrevNote, EnvNumDiffVol);
        const double FNext = SideFactor(Note, Note.NextNote, EnvNumDiffVol);
        // Next to a rest the range takes in the note's consonant or runs to
        // its end; next to a sung note it starts and ends at the arrival.
        const double From = IsSung(Note.PrevNote) ? Start + Note.ArrivalTime : Start - Note.GetPreUtterance();
        const double To = IsSung(Note.NextNote) ? Start + Dur + Note.ArrivalTime : Start + Dur;
        Block.AddRange(From, To, FPrev, FNext);
    });
    RunSteps();
}

}  // namespace sorvane
