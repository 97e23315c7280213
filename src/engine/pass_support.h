#pragma once
// Small facts about a note that several passes share.
#include "document/note.h"

namespace sorvane {

// The context notes are never annotated and stay rests.
inline bool IsSung(const TUtauNote* Note) { return Note && Note->LyricKind != kLyricRest; }

// The note's length in ms at its own tempo.
inline double DurationMs(const TUtauNote& Note) { return Note.TickToMs(Note.Length); }

// The sung note that the pitch passes open like a phrase head: a real head,
// or the first sung note after a short leading rest, which has no previous
// sung note to take a step from. Its PhraseHead stays false for the volume
// passes.
inline bool OpensLikePhraseHead(const TUtauNote& Note) {
    return Note.PhraseHead || Note.PhrasePrevNote == nullptr;
}

}  // namespace sorvane
