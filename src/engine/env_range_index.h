#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace sorvane {

class TUtauNotes;
class TUtauNote;
struct TStepBlock;

// Finds the selected notes whose envelope points 1..5 lie in a time range
// without looking at every note. Each note's earliest and latest point time
// is cached; a note found is scaled at its point times as the note gives
// them, which moving notes report (Update). Two running bounds (the latest point of
// all notes up to i, the earliest of all notes from i on; both never
// decrease) cut the candidates down to a stretch of notes by bisection
// from the previous query's answer (passes ask along the song); a
// tree over the notes, holding per subtree the earliest and latest point,
// searches a long stretch. The tree is built when a search first needs it:
// songs whose points follow the notes never do. Point times need not grow with the note index
// (long pre-utterances and odd file envelopes put a note's points before
// its predecessor's): the search stays exact, it only prunes less there.
// Built again for a later pass, it keeps its room and, where no note has
// moved since, its bounds and tree.
class TEnvRangeIndex {
public:
    // Reads the sound start and point times of notes 1..Count, in pieces of
    // PerPiece notes on the task threads (see ForNotePieces).
    void Build(TUtauNotes& Notes, int PerPiece);
    // Build in three steps, for a caller that reads the pieces beside a loop
    // of its own over the same pieces: BeginBuild, then MeasurePiece for
    // every piece of ForNotePieces(Count, PerPiece) (in any order, on any
    // thread), then EndBuild.
    void BeginBuild(TUtauNotes& Notes, int PerPiece);
    void MeasurePiece(std::size_t Piece, int First, int End);
    void EndBuild();
    // Note Index (1..Count) moved its points.
    void Update(int Index);
    // Lets all room go.
    void Clear() noexcept;
    // Scales every point with T1 <= t < T2 (T1 < T2), see TNoteLookup.
    void Scale(double T1, double T2, double R1, double R2);
    // The steps in order, as Scale and ScaleOwnPoints one after another,
    // on the task threads: each piece of notes runs every step that reaches
    // it on its own notes, so each point sees its steps in the same order.
    void ScaleSteps(const std::vector<TStepBlock>& Blocks, int PerPiece);

private:
    struct TSlot {
        double Earliest = 0;  // of points 1..5 that are numbers, StartMs scale; +inf when none
        double Latest = 0;    // -inf when none
    };

    static TSlot Measure(TUtauNote* Note);
    void BuildBounds();
    // Builds the tree if it is not built yet; several pieces may ask at once.
    void NeedTree();
    void BuildTree();
    void RepairBounds(int Slot);
    void Lift(int Slot);
    // Scale within slots Lo .. Hi - 1, the bisections starting from the fingers.
    void ScaleWithin(int Lo, int Hi, double T1, double T2, double R1, double R2, std::size_t& FirstFinger,
                     std::size_t& EndFinger);
    void ScaleSlot(int Slot, double T1, double T2, double R1, double R2);
    void ScaleByTree(int First, int End, double T1, double T2, double R1, double R2);

    std::vector<TUtauNote*> Notes_;   // slot i: note i + 1
    std::vector<TSlot> Slots_;
    bool Moved_ = false;                // a note moved since the bounds and tree were built
    // Of the build under way: whether slots changed before it, and in which pieces.
    TUtauNotes* Measured_ = nullptr;
    bool Changed_ = false;
    std::vector<char> PieceChanged_;
    std::vector<double> LatestUpTo_;    // latest point of slots 0..i
    std::vector<double> EarliestFrom_;  // earliest point of slots i..end
    bool BoundsValid_ = false;          // false once a move was too costly to repair
    std::size_t FirstFinger_ = 0;       // previous answers of the two bisections
    std::size_t EndFinger_ = 0;
    std::vector<double> TreeEarliest_;  // tree over the slots, root 1, leaves from Leaves_
    std::vector<double> TreeLatest_;
    int Leaves_ = 0;
    std::atomic<bool> TreeBuilt_{false};
    std::mutex TreeMutex_;
};

}  // namespace sorvane
