#include "engine/pitch_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/notes.h"
#include "engine/finger_search.h"
#include "engine/note_lookup.h"

namespace sorvane {

void TPitchIndex::Build(TUtauNotes& Notes) {
    const int Entries = static_cast<int>(Notes.NoteList.size());
    Notes_.clear();
    SuffixMin_.clear();
    Notes_.reserve(static_cast<std::size_t>(Entries));
    SuffixMin_.reserve(static_cast<std::size_t>(Entries));
    for (int Index = 0; Index < Entries; ++Index) {
        TUtauNote* Note = Notes.GetNote(Index);
        if (!Note) continue;
        Notes_.push_back(Note);
        const double Start = Note->StartMs - Note->GetPreUtterance();
        // A start that is no number never counts as begun.
        SuffixMin_.push_back(std::isnan(Start) ? std::numeric_limits<double>::infinity() : Start);
    }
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
