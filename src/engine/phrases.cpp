// Phrase analysis: tells rests from sung notes, numbers the notes of runs of
// equal pitch and groups the sung notes into phrases, which long rests
// separate. Every later pass reads what this one leaves on the notes.
#include "document/notes.h"
#include "engine/engine.h"
#include "engine/pass_support.h"

namespace sorvane {
namespace {

enum TLyricKind { Rest = 0, Sung = 1, SungAfterVowel = 2 };

double EndMs(const TUtauNote& Note) { return Note.StartMs + DurationMs(Note); }

}  // namespace

void TUtauVetra::AnalyzePhrases() {
    if (!BeginPass()) return;
    const int Count = Notes->Count;

    for (int I = 1; I <= Count; ++I) {
        TUtauNote& Note = *Notes->GetNote(I);
        if (IsRestLyric(Note.Lyric))
            Note.LyricKind = Rest;
        else
            Note.LyricKind = HasVowelPrefix(Note.Lyric) ? SungAfterVowel : Sung;
    }

    // Odd and even places in runs of one pitch; a rest or a change of pitch
    // starts a new run.
    bool Odd = true;
    for (int I = 1; I <= Count; ++I) {
        TUtauNote& Note = *Notes->GetNote(I);
        if (!IsSung(&Note)) continue;
        const TUtauNote* Prev = Note.PrevNote;
        Odd = (IsSung(Prev) && Prev->NoteNum == Note.NoteNum) ? !Odd : true;
        Note.OddInRun = Odd;
    }

    // Phrase heads: rest lengths add up in ticks between two sung notes.
    double RestTicks = 0;
    double PhraseStartMs = 0;
    TUtauNote* LastSung = nullptr;
    for (int I = 1; I <= Count; ++I) {
        TUtauNote& Note = *Notes->GetNote(I);
        if (!IsSung(&Note)) {
            RestTicks += Note.Length;
            continue;
        }
        if (!Note.PrevNote || I == 1 || RestTicks >= PhraseSpace) {
            Note.PhraseHead = true;
            Note.PhrasePrevNote = nullptr;
            PhraseStartMs = Note.StartMs;
        } else {
            Note.PhraseHead = false;
            Note.PhrasePrevNote = LastSung;
        }
        Note.PhraseStartTime = PhraseStartMs;
        LastSung = &Note;
        RestTicks = 0;
    }

    // Phrase tails, backwards; a trailing short rest belongs to the phrase.
    RestTicks = 0;
    double PhraseEndMs = EndMs(*Notes->GetNote(Count));
    for (int I = Count; I >= 1; --I) {
        TUtauNote& Note = *Notes->GetNote(I);
        if (!IsSung(&Note)) {
            RestTicks += Note.Length;
            continue;
        }
        if (!Note.NextNote || I == Count || RestTicks >= PhraseSpace) {
            Note.PhraseTail = true;
            PhraseEndMs = EndMs(Note);
        } else {
            Note.PhraseTail = false;
        }
        Note.PhraseEndTime = PhraseEndMs;
        RestTicks = 0;
    }
}

}  // namespace sorvane
