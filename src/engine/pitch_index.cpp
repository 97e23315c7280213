#include "engine/pitch_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/notes.h"
#include "engine/finger_search.h"
#include "engine/note_lookup.h"
#include "engine/note_pieces.h"

namespace sorvane {
namespace {

// The start of an empty entry or of a sound that starts at no number: never begun.
constexpr double NoStart = std::numeric_limits<double>::infinity();

}  // namespace

void TPitchIndex::Build(TUtauNotes& Notes, int PerPiece) {
    const int Entries = static_cast<int>(Notes.NoteList.size());
    Notes_.resize(static_cast<std::size_t>(Entries));
    SuffixMin_.resize(static_cast<std::size_t>(Entries));
    // Each entry's start is its own; the minima run back from the end after.
    ForNotePieces(Entries, PerPiece, [&](std::size_t, int First, int End) {
        for (int Index = First - 1; Index < End - 1; ++Index) {
            TUtauNote* Note = Notes.GetNote(Index);
            Notes_[static_cast<std::size_t>(Index)] = Note;
            const double Start = Note ? Note->StartMs - Note->GetPreUtterance() : NoStart;
            // A start that is no number never counts as begun.
            SuffixMin_[static_cast<std::size_t>(Index)] = std::isnan(Start) ? NoStart : Start;
        }
    });
    double Earliest = std::numeric_limits<double>::infinity();
    for (std::size_t I = SuffixMin_.size(); I-- > 0;) {
        Earliest = std::min(Earliest, SuffixMin_[I]);
        SuffixMin_[I] = Earliest;
    }
}

double TPitchIndex::PitchAt(double TimeMs, std::size_t& Finger) const {
    if (std::isnan(TimeMs)) return NoPitch;  // no sound has begun at no time
    // The suffix minima never decrease; the last entry whose suffix minimum
    // has begun is the last entry whose own sound has begun.
    const std::size_t Begun = CountBegun(TimeMs, Finger);
    if (Begun == 0) return NoPitch;
    return Notes_[Begun - 1]->PitchAt(TimeMs);
}

std::size_t TPitchIndex::CountBegun(double TimeMs, std::size_t& Finger) const {
    return FingerSearch(SuffixMin_, Finger, [TimeMs](double Start) { return Start <= TimeMs; });
}

}  // namespace sorvane
