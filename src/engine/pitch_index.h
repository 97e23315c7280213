#pragma once
#include <cstddef>
#include <vector>

namespace sorvane {

class TUtauNotes;
class TUtauNote;

// The document's GetPitchAt without its walk over every note: the sound
// starts of all list entries (context notes included) with their suffix
// minima, so that "the last note whose sound has begun at T" is found by
// bisection even where pre-utterances make the starts fall back in time.
// The bisection starts from the caller's previous answer (FingerSearch), so
// lookups that move along the song cost next to nothing; a built index is
// only read, by as many threads as ask.
class TPitchIndex {
public:
    // Reads the list's sound starts in pieces of PerPiece entries on the
    // task threads (see ForNotePieces).
    void Build(TUtauNotes& Notes, int PerPiece);
    // Cents; NoPitch when no note's sound has begun at TimeMs. Finger is the
    // caller's previous answer (0 to begin with).
    double PitchAt(double TimeMs, std::size_t& Finger) const;

private:
    // How many entries have a suffix minimum at or before TimeMs.
    std::size_t CountBegun(double TimeMs, std::size_t& Finger) const;

    // The list's entries and the earliest sound start from each to the end.
    // An empty entry never begins, and the last entry whose suffix minimum
    // has begun has begun itself, so an answer is never an empty entry.
    std::vector<const TUtauNote*> Notes_;
    std::vector<double> SuffixMin_;
};

}  // namespace sorvane
