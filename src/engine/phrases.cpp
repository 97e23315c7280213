// Phrase analysis: tells rests from sung notes, numbers the notes of runs of
// equal pitch and groups the sung notes into phrases, which long rests
// separate. Every later pass reads what this one leaves on the notes.
#include "document/notes.h"
#include "engine/engine.h"
#include "engine/pass_support.h"

namespace sorvane {
namespace {

double EndMs(const TUtauNote& Note) { return Note.StartMs + DurationMs(Note); }

// Odd and even places in runs of one pitch; a rest, a context note or a
// change of pitch starts a new run.
void MarkRuns(TUtauNotes& Notes) {
    bool Odd = true;
    for (int I = 1; I <= Notes.Count; ++I) {
        TUtauNote& Note = *Notes.GetNote(I);
        if (!IsSung(&Note)) continue;
        const TUtauNote* Prev = Note.PrevNote;
        Odd = (IsSung(Prev) && Prev->NoteNum == Note.NoteNum) ? !Odd : true;
        Note.OddInRun = Odd;
    }
}

// Phrase heads; rest lengths add up in ticks between two sung notes.
void MarkHeads(TUtauNotes& Notes, double PhraseSpaceTicks) {
    double RestTicks = 0;
    double PhraseStartMs = 0;
    TUtauNote* LastSung = nullptr;
    for (int I = 1; I <= Notes.Count; ++I) {
        TUtauNote& Note = *Notes.GetNote(I);
        if (!IsSung(&Note)) {
            RestTicks += Note.Length;
            continue;
        }
        Note.PhraseHead = !Note.PrevNote || I == 1 || RestTicks >= PhraseSpaceTicks;
        Note.PhrasePrevNote = Note.PhraseHead ? nullptr : LastSung;
        if (Note.PhraseHead) PhraseStartMs = Note.StartMs;
        Note.PhraseStartTime = PhraseStartMs;
        LastSung = &Note;
        RestTicks = 0;
    }
}

// Phrase tails, backwards; a short trailing rest belongs to the phrase.
void MarkTails(TUtauNotes& Notes, double PhraseSpaceTicks) {
    double RestTicks = 0;
    double PhraseEndMs = EndMs(*Notes.GetNote(Notes.Count));
    for (int I = Notes.Count; I >= 1; --I) {
        TUtauNote& Note = *Notes.GetNote(I);
        if (!IsSung(&Note)) {
            RestTicks += Note.Length;
            continue;
        }
        Note.PhraseTail = !Note.NextNote || I == Notes.Count || RestTicks >= PhraseSpaceTicks;
        if (Note.PhraseTail) PhraseEndMs = EndMs(Note);
        Note.PhraseEndTime = PhraseEndMs;
        RestTicks = 0;
    }
}

}  // namespace

void TUtauVetra::AnalyzePhrases() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    for (int I = 1; I <= Notes->Count; ++I) {
        TUtauNote& Note = *Notes->GetNote(I);
        if (IsRestLyric(Note.Lyric))
            Note.LyricKind = kLyricRest;
        else
            Note.LyricKind = HasVowelPrefix(Note.Lyric) ? kLyricSungAfterVowel : kLyricSung;
    }
    MarkRuns(*Notes);
    MarkHeads(*Notes, PhraseSpace);
    MarkTails(*Notes, PhraseSpace);
}

}  // namespace sorvane
