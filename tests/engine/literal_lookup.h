#pragma once
// The reference for the engine's indexes: GetPitchAt and ScaleEnvRange read
// literally, looking at every note on every call and caching nothing.
// Header-only so that the benchmark can time it too.
#include <memory>

#include "document/notes.h"
#include "engine/note_lookup.h"

namespace sorvane::testing {

// The literal search of GetPitchAt over the whole note list, last entry first.
inline double LiteralPitchAt(TUtauNotes& Notes, double TimeMs) {
    for (int Index = static_cast<int>(Notes.NoteList.size()) - 1; Index >= 0; --Index) {
        TUtauNote* Note = Notes.GetNote(Index);
        if (Note && Note->StartMs - Note->GetPreUtterance() <= TimeMs) return Note->PitchAt(TimeMs);
    }
    return NoPitch;
}

class TLiteralLookup : public TNoteLookup {
public:
    void Attach(TUtauNotes& Notes) override { Notes_ = &Notes; }
    void NoteMoved(int) override {}

    void ScaleRange(double T1, double T2, double R1, double R2) override {
        for (int I = 1; I <= Notes_->Count; ++I) {
            TUtauNote& Note = *Notes_->GetNote(I);
            for (int Point = 1; Point <= 5; ++Point) {
                const double T = Note.StartMs - Note.GetPreUtterance() + Note.Envelope[Point].Time;
                ScalePointInRange(Note, Point, T, T1, T2, R1, R2);
            }
        }
    }

    double PitchAt(double TimeMs, std::size_t&) override { return LiteralPitchAt(*Notes_, TimeMs); }

private:
    TUtauNotes* Notes_ = nullptr;
};

inline std::unique_ptr<TNoteLookup> MakeLiteralLookup() { return std::make_unique<TLiteralLookup>(); }

}  // namespace sorvane::testing
