#pragma once
#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "document/note.h"
#include "document/notes.h"
#include "engine/envelope_volume.h"

namespace sorvane {

// One step of a pass that scales envelope volumes; a pass's steps run in
// its order. A range step is ScaleRange's call (T1 < T2); an own step
// scales points 1..5 of note Note (1..Count) by Factors[0..4].
struct TScaleStep {
    enum TKind { None, Range, Own };
    TKind Kind = None;
    double T1 = 0, T2 = 0, R1 = 0, R2 = 0;
    int Note = 0;
    const double* Factors = nullptr;
};

// What the steps First .. End - 1 of a pass reach: the least T1 and the
// greatest T2 of their ranges (ranges that are no numbers scale nothing and
// count for nothing) and the first and last note of their own steps. Notes
// outside all of that may pass over them.
struct TStepBlock {
    std::size_t First = 0;
    std::size_t End = 0;
    double LeastT1 = std::numeric_limits<double>::infinity();
    double GreatestT2 = -std::numeric_limits<double>::infinity();
    int FirstOwn = std::numeric_limits<int>::max();
    int LastOwn = std::numeric_limits<int>::min();

    void Add(const TScaleStep& Step) {
        if (Step.Kind == TScaleStep::Range) {
            if (Step.T1 < LeastT1) LeastT1 = Step.T1;
            if (Step.T2 > GreatestT2) GreatestT2 = Step.T2;
        } else if (Step.Kind == TScaleStep::Own) {
            FirstOwn = std::min(FirstOwn, Step.Note);
            LastOwn = std::max(LastOwn, Step.Note);
        }
    }
    // Whether a step may touch notes FirstNote .. LastNote whose points lie
    // in Earliest .. Latest.
    bool Reaches(int FirstNote, int LastNote, double Earliest, double Latest) const {
        return (LeastT1 <= Latest && GreatestT2 > Earliest) || (FirstOwn <= LastNote && LastOwn >= FirstNote);
    }
};

// What the volume passes ask across notes: the pitch that sounds at a time
// (the document's GetPitchAt) and the scaling of every selected note's
// envelope points 1..5 that lie in a time range (ScaleEnvRange). The engine
// uses indexed versions; a literal version that looks at every note on every
// call serves the tests as the reference.
class TNoteLookup {
public:
    virtual ~TNoteLookup() = default;
    // Starts a pass over Notes. What the lookup caches (sound starts, point
    // times, curves) stays valid until the pass reports a change by NoteMoved.
    virtual void Attach(TUtauNotes& Notes) = 0;
    // The envelope point times of selected note Index (1..Count) changed.
    virtual void NoteMoved(int Index) = 0;
    // Every selected note's point k = 1..5 at time t with T1 <= t < T2 gets
    // its volume scaled by R1 + (R2 - R1) x (t - T1) / (T2 - T1). T1 < T2.
    virtual void ScaleRange(double T1, double T2, double R1, double R2) = 0;
    // Cents on the NoteNum x 100 scale; 9999 when no sound has begun at TimeMs.
    // Hint is the caller's place in the song (0 to begin with): lookups that
    // move along the song from it cost next to nothing.
    virtual double PitchAt(double TimeMs, std::size_t& Hint) = 0;
    double PitchAt(double TimeMs) { return PitchAt(TimeMs, Hint_); }
    // Builds what PitchAt reads: until the pass ends, calls with hints of
    // their own may then run on several threads at once.
    virtual void PreparePitchAt() {}
    // Runs Steps, which Blocks cover in order, as the steps one after
    // another would; false when the lookup has no faster way than that, and
    // the caller runs them one by one. PerPiece is ForNotePieces' smallest
    // piece.
    virtual bool ScaleSteps(const std::vector<TScaleStep>& /*Steps*/, const std::vector<TStepBlock>& /*Blocks*/,
                            int /*PerPiece*/) {
        return false;
    }
    // The pass is over: what the lookup cached for it may go.
    virtual void Release() noexcept {}

private:
    std::size_t Hint_ = 0;
};

std::unique_ptr<TNoteLookup> MakeIndexedLookup();

// The time of envelope point Point on the StartMs scale, as every pass
// computes it: the note's sound start plus the point's time.
inline double EnvPointTime(double SoundStartMs, const TUtauNote& Note, int Point) {
    return SoundStartMs + Note.Envelope[Point].Time;
}

// Scales the volume of point Point of Note when its time t lies in
// [T1, T2) (T1 < T2), by the linear factor from R1 at T1 to R2 at T2.
inline void ScalePointInRange(TUtauNote& Note, int Point, double T, double T1, double T2, double R1,
                              double R2) {
    if (!(T1 <= T && T < T2)) return;
    const double Factor = R1 + (R2 - R1) * (T - T1) / (T2 - T1);
    Note.Envelope[Point].Volume = ScaledVolume(Note.Envelope[Point].Volume, Factor);
}

// An own step: each of the note's points 1..5 scaled by its factor.
inline void ScaleOwnPoints(TUtauNote& Note, const double* Factors) {
    for (int Point = 1; Point <= 5; ++Point) {
        auto& Volume = Note.Envelope[Point].Volume;
        Volume = ScaledVolume(Volume, Factors[Point - 1]);
    }
}

// What GetPitchAt returns when no note's sound has begun.
constexpr double NoPitch = TUtauNotes::kNoPitch;

}  // namespace sorvane
