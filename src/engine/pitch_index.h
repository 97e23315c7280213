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
    void Build(TUtauNotes& Notes);
    // Cents; NoPitch when no note's sound has begun at TimeMs. Finger is the
    // caller's previous answer (0 to begin with).
    double PitchAt(double TimeMs, std::size_t& Finger) const;

private:
    // How many entries have a suffix minimum at or before TimeMs.
    std::size_t CountBegun(double TimeMs, std::size_t& Finger) const;

    std::vector<const TUtauNote*> Notes_;  // the non-empty list entries in list order
    std::vector<double> SuffixMin_;       // earliest sound start from this entry to the end
};

}  // namespace sorvane
