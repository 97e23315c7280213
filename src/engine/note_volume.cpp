// Per-note volume rules: long notes swell towards two thirds of their length,
// each note is scaled by its vowel and by the pitch that sounds at each of
// its points, and the even-numbered notes of a run of one pitch are softened.
// Volumes are whole percent; factors are ratios.
#include "document/notes.h"
#include "document/stringtools.h"
#include "engine/engine.h"
#include "engine/envelope_volume.h"
#include "engine/note_pieces.h"
#include "engine/scale_steps.h"
#include "engine/pass_support.h"

namespace sorvane {
namespace {

constexpr double StrongSwell = 1.2;  // above this a vowel-led lyric fades from two thirds

// The pitch -> ratio curve through the sorted points, linear between
// neighbouring keys; a pitch beyond the outermost keys takes their ratio.
double RatioAtPitch(const std::array<TNoteVolPoint, 5>& Curve, double Pitch) {
    if (Pitch < Curve.front().Key) return Curve.front().Ratio;
    std::size_t M = 1;
    while (M < Curve.size() && !(Curve[M].Key > Pitch)) ++M;
    if (M == Curve.size()) return Curve.back().Ratio;
    const TNoteVolPoint& Low = Curve[M - 1];
    const TNoteVolPoint& High = Curve[M];
    return Low.Ratio + (High.Ratio - Low.Ratio) * (Pitch - Low.Key) /
                           (static_cast<double>(High.Key) - static_cast<double>(Low.Key));
}

}  // namespace

void TUtauVetra::SwellLongNotes() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    for (int I = 1; I <= Notes->Count; ++I) {
        TUtauNote& Note = *Notes->GetNote(I);
        if (!IsSung(&Note) || !(Note.Length >= LongNoteLength)) continue;
        const double Start = Note.StartMs;
        const double Dur = DurationMs(Note);
        const double Pre = Note.GetPreUtterance();
        if (!Note.NextNote || !Note.NextNote->CrossfadeWithPrev) {
            // Point 4 moves, its volume stays.
            if (EnvLongVol > StrongSwell && Note.LyricKind == kLyricSungAfterVowel)
                Note.SetEnvPoint(4, kEnvelopeNoChange, Pre + Dur / 3 * 2);
            else
                Note.SetEnvPoint(4, kEnvelopeNoChange, Interpolate(Note.Envelope[3].Time, Pre + Dur, 0.7));
            Lookup_->NoteMoved(I);
        }
        const double Mid = Start + Dur / 3 * 2;
        ScaleInPass(Start + Note.ArrivalTime + EnvAttackBand, Mid, EnvLongPreVol, EnvLongVol);
        ScaleInPass(Mid, Start + Dur, EnvLongVol, EnvLongPreVol);
    }
}

void TUtauVetra::ApplyVowelVolume() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    CollectSteps([this](TUtauNote& Note, int, TStepBlock& Block) {
        if (!IsSung(&Note)) return;
        const double R = EnvBoinVol[VowelOf(Note.Lyric)];
        const double Start = Note.StartMs;
        Block.AddRange(Start, Start + DurationMs(Note), R, R);
        // The consonant before the note-on belongs to the preceding sung
        // note's span; with none there, the note scales it itself.
        if (!IsSung(Note.PrevNote)) Block.AddRange(Start - Note.GetPreUtterance(), Start, R, R);
    });
    RunSteps();
}

void TUtauVetra::ApplyPitchVolume() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    for (std::size_t I = 0; I + 1 < EnvNoteVol.size(); ++I)
        for (std::size_t J = I + 1; J < EnvNoteVol.size(); ++J)
            if (EnvNoteVol[I].Key > EnvNoteVol[J].Key) std::swap(EnvNoteVol[I], EnvNoteVol[J]);

    // A note's volumes follow from the curves alone, which no note's step
    // changes here.
    Lookup_->PreparePitchAt(NotesPerPiece);
    ForNotePieces(Notes->Count, NotesPerPiece, [this](std::size_t, int First, int End) {
        std::size_t Hint = 0;
        for (int I = First; I < End; ++I) {
            TUtauNote& Note = *Notes->GetNote(I);
            const double SoundStart = Note.StartMs - Note.GetPreUtterance();
            for (int Point = 1; Point <= 5; ++Point) {
                const double Pitch = Lookup_->PitchAt(EnvPointTime(SoundStart, Note, Point), Hint);
                if (Pitch == NoPitch) continue;
                auto& Volume = Note.Envelope[Point].Volume;
                Volume = ScaledVolume(Volume, RatioAtPitch(EnvNoteVol, Pitch));
            }
        }
    });
}

void TUtauVetra::ApplyEvenRepeats() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    CollectSteps([this](TUtauNote& Note, int, TStepBlock& Block) {
        if (!IsSung(&Note) || Note.OddInRun) return;
        Block.AddRange(Note.StartMs, Note.StartMs + DurationMs(Note), EnvGuusuuVol, EnvGuusuuVol);
    });
    RunSteps();
}

}  // namespace sorvane
