#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "document/note.h"
#include "document/notes.h"
#include "engine/envelope_volume.h"

namespace sorvane {

// ScaleEnvRange's order of its arguments: false when the range is empty
// (T1 == T2), else T1 < T2 after swapping the ends (and their factors).
inline bool OrderRange(double& T1, double& T2, double& R1, double& R2) {
    if (T1 == T2) return false;
    if (T1 > T2) {
        std::swap(T1, T2);
        std::swap(R1, R2);
    }
    return true;
}

class TNoteLookup;

// One step of a pass that scales envelope volumes; a pass's steps run in
// its order. A range step is ScaleRange's call; an own step scales points
// 1..5 of one note by five factors of its own.
struct TScaleStep {
    enum TKind : unsigned char { Range, Own };
    TKind Kind;
    int Note;     // Own: the note, 1..Count
    double V[5];  // Range: T1, T2, R1, R2 (T1 < T2); Own: the factors of points 1..5
};

// The steps one piece of notes took, in order, and what they reach: the
// least T1 and the greatest T2 of their ranges (ranges that are no numbers
// scale nothing and count for nothing) and the first and last note of their
// own steps. Notes outside all of that may pass over them.
struct TStepBlock {
    // Set, each step runs on these as it is added instead (ScaleRange,
    // ScaleOwnPoints): one piece in order needs no list.
    TNoteLookup* RunNow = nullptr;
    TUtauNotes* NotesNow = nullptr;
    std::vector<TScaleStep> Steps;
    double LeastT1 = std::numeric_limits<double>::infinity();
    double GreatestT2 = -std::numeric_limits<double>::infinity();
    int FirstOwn = std::numeric_limits<int>::max();
    int LastOwn = std::numeric_limits<int>::min();

    // Empty, keeping its room.
    void Clear() {
        Steps.clear();
        LeastT1 = std::numeric_limits<double>::infinity();
        GreatestT2 = -std::numeric_limits<double>::infinity();
        FirstOwn = std::numeric_limits<int>::max();
        LastOwn = std::numeric_limits<int>::min();
    }
    // ScaleInPass's call.
    inline void AddRange(double T1, double T2, double R1, double R2);
    inline void AddOwn(int Note, const std::array<double, 5>& Factors);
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
    // Builds what PitchAt reads (in pieces of PerPiece notes, see
    // ForNotePieces): until the pass ends, calls with hints of their own may
    // then run on several threads at once.
    virtual void PreparePitchAt(int /*PerPiece*/) {}
    // Runs the blocks' steps, block by block, as the steps one after another
    // would; false when the lookup has no faster way than that, and the
    // caller runs them one by one. PerPiece is ForNotePieces' smallest piece.
    virtual bool ScaleSteps(const std::vector<TStepBlock>& /*Blocks*/, int /*PerPiece*/) { return false; }
    // What ScaleSteps reads of the notes, read beside the caller's loop over
    // the pieces of ForNotePieces(Count, PerPiece) that works out the steps:
    // BeginMeasure (false when there is nothing to read), MeasurePiece for
    // every piece (in any order, on any thread), then EndMeasure. A caller
    // may give up after BeginMeasure, reading only some pieces or none; the
    // lookup then reads the notes itself when next asked.
    virtual bool BeginMeasure(int /*PerPiece*/) { return false; }
    virtual void MeasurePiece(std::size_t /*Piece*/, int /*First*/, int /*End*/) {}
    virtual void EndMeasure() {}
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
inline void ScaleOwnPoints(TUtauNote& Note, const double (&Factors)[5]) {
    for (int Point = 1; Point <= 5; ++Point) {
        auto& Volume = Note.Envelope[Point].Volume;
        Volume = ScaledVolume(Volume, Factors[Point - 1]);
    }
}

void TStepBlock::AddRange(double T1, double T2, double R1, double R2) {
    if (!OrderRange(T1, T2, R1, R2)) return;
    if (RunNow) {
        RunNow->ScaleRange(T1, T2, R1, R2);
        return;
    }
    Steps.push_back(TScaleStep{TScaleStep::Range, 0, {T1, T2, R1, R2, 0}});
    if (T1 < LeastT1) LeastT1 = T1;
    if (T2 > GreatestT2) GreatestT2 = T2;
}

void TStepBlock::AddOwn(int Note, const std::array<double, 5>& Factors) {
    const TScaleStep Step{TScaleStep::Own, Note, {Factors[0], Factors[1], Factors[2], Factors[3], Factors[4]}};
    if (RunNow) {
        ScaleOwnPoints(*NotesNow->GetNote(Note), Step.V);
        return;
    }
    Steps.push_back(Step);
    FirstOwn = std::min(FirstOwn, Note);
    LastOwn = std::max(LastOwn, Note);
}

// What GetPitchAt returns when no note's sound has begun.
constexpr double NoPitch = TUtauNotes::kNoPitch;

}  // namespace sorvane
