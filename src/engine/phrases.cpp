// Phrase analysis: tells rests from sung notes, numbers the notes of runs of
// equal pitch and groups the sung notes into phrases, which long rests
// separate. Every later pass reads what this one leaves on the notes.
#include "document/notes.h"
#include "engine/engine.h"
#include "engine/note_pieces.h"
#include "engine/pass_support.h"

namespace sorvane {
namespace {

double EndMs(const TUtauNote& Note) { return Note.StartMs + DurationMs(Note); }

void MarkKind(TUtauNote& Note) {
    if (IsRestLyric(Note.Lyric))
        Note.LyricKind = kLyricRest;
    else
        Note.LyricKind = TUtauVetra::HasVowelPrefix(Note.Lyric) ? kLyricSungAfterVowel : kLyricSung;
}

// Odd and even places in runs of one pitch (a rest, a context note or a
// change of pitch starts a new run) and phrase heads (rest lengths add up in
// ticks between two sung notes), in one sweep; with MarkKinds the kinds are
// marked on the way, before any note reads them.
void MarkRunsAndHeads(TUtauNotes& Notes, double PhraseSpaceTicks, bool MarkKinds) {
    bool Odd = true;
    double RestTicks = 0;
    double PhraseStartMs = 0;
    TUtauNote* LastSung = nullptr;
    for (int I = 1; I <= Notes.Count; ++I) {
        TUtauNote& Note = *Notes.GetNote(I);
        if (MarkKinds) MarkKind(Note);
        if (!IsSung(&Note)) {
            RestTicks += Note.Length;
            continue;
        }
        const TUtauNote* Prev = Note.PrevNote;
        Odd = (IsSung(Prev) && Prev->NoteNum == Note.NoteNum) ? !Odd : true;
        Note.OddInRun = Odd;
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
    const bool OnePiece = NotePieces(Notes->Count, NotesPerPiece) == 1;
    if (!OnePiece) {
        ForNotePieces(Notes->Count, NotesPerPiece, [this](std::size_t, int First, int End) {
            for (int I = First; I < End; ++I) MarkKind(*Notes->GetNote(I));
        });
    }
    MarkRunsAndHeads(*Notes, PhraseSpace, OnePiece);
    MarkTails(*Notes, PhraseSpace);
}

}  // namespace sorvane
