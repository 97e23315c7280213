#pragma once
#include <cstddef>
#include <memory>

#include "document/note.h"
#include "document/notes.h"
#include "engine/envelope_volume.h"

namespace sorvane {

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

// What GetPitchAt returns when no note's sound has begun.
constexpr double NoPitch = TUtauNotes::kNoPitch;

}  // namespace sorvane
