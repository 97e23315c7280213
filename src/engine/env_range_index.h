#pragma once
#include <vector>

namespace sorvane {

class TUtauNotes;
class TUtauNote;

// Finds the selected notes whose envelope points 1..5 can lie in a time
// range without looking at every note: a tree over the notes in list order
// holds, per subtree, the earliest and the latest point time. Point times
// need not grow with the note index (pre-utterances and odd envelopes may
// put a note's points before its predecessor's); the tree stays exact, it
// only prunes less where the times are out of order.
class TEnvRangeIndex {
public:
    // Reads the sound start and point times of notes 1..Count.
    void Build(TUtauNotes& Notes);
    // Note Index (1..Count) moved its points.
    void Update(int Index);
    // Scales every point with T1 <= t < T2 (T1 < T2), see TNoteLookup.
    void Scale(double T1, double T2, double R1, double R2);

private:
    void Refresh(int Slot);
    void Lift(int Slot);

    std::vector<TUtauNote*> Notes_;      // slot i: note i + 1
    std::vector<int> Pending_;           // nodes still to visit in Scale
    std::vector<double> SoundStartMs_;   // slot i: StartMs - GetPreUtterance
    std::vector<double> Earliest_;       // tree: earliest point time below the node
    std::vector<double> Latest_;         // tree: latest point time below the node
    int Leaves_ = 0;                     // first leaf of the tree, a power of two
};

}  // namespace sorvane
