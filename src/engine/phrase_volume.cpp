// Phrase and neighbour volume rules: a half-sine arch over each phrase, quiet
// at both ends and loud in the middle, with its own levels for the start of
// the phrase's first note and the end of its last; and a note louder where
// it lies above its neighbour, softer where below, blending from the side of
// the preceding note to the side of the following one.
#include <cmath>

#include "document/notes.h"
#include "engine/engine.h"
#include "engine/envelope_volume.h"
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
    for (int I = 1; I <= Notes->Count; ++I) {
        TUtauNote& Note = *Notes->GetNote(I);
        if (!IsSung(&Note) || (Note.PhraseHead && Note.PhraseTail)) continue;
        const double Start = Note.StartMs;
        const double Dur = DurationMs(Note);
        const double SoundStart = Start - Note.GetPreUtterance();
        const double PhraseMs = Note.PhraseEndTime - Note.PhraseStartTime;
        for (int Point = 1; Point <= 5; ++Point) {
            const double X = EnvPointTime(SoundStart, Note, Point) - Note.PhraseStartTime;
            const double F =
                EnvPhraseMinVol + (EnvPhraseMaxVol - EnvPhraseMinVol) * std::sin(Pi / PhraseMs * X);
            auto& Volume = Note.Envelope[Point].Volume;
            Volume = ScaledVolume(Volume, F);
        }
        if (Note.PhraseHead) ScaleInPass(Start, Start + Dur, EnvPhraseHeadVol, 1.0);
        if (Note.PhraseTail) ScaleInPass(Start, Start + Dur, 1.0, EnvPhraseFootVol);
    }
}

void TUtauVetra::ApplyNeighbourDiff() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    for (int I = 1; I <= Notes->Count; ++I) {
        TUtauNote& Note = *Notes->GetNote(I);
        if (!IsSung(&Note)) continue;
        const double Start = Note.StartMs;
        const double Dur = DurationMs(Note);
        const double FPrev = SideFactor(Note, Note.PrevNote, EnvNumDiffVol);
        const double FNext = SideFactor(Note, Note.NextNote, EnvNumDiffVol);
        // Next to a rest the range takes in the note's consonant or runs to
        // its end; next to a sung note it starts and ends at the arrival.
        const double From = IsSung(Note.PrevNote) ? Start + Note.ArrivalTime
                                                  : Start - Note.GetPreUtterance();
        const double To = IsSung(Note.NextNote) ? Start + Dur + Note.ArrivalTime : Start + Dur;
        ScaleInPass(From, To, FPrev, FNext);
    }
}

}  // namespace sorvane
