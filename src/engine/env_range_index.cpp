#include "engine/env_range_index.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "document/notes.h"
#include "engine/finger_search.h"
#include "engine/note_lookup.h"
#include "engine/note_pieces.h"

namespace sorvane {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr int FirstPoint = 1;  // points 0 and 6 are never scaled
constexpr int Points = 5;
// Stretches of at most this many notes are scanned note by note.
constexpr int ScanLimit = 32;
// A moved point that would need more repairs of the running bounds than
// this switches them off for the rest of the pass; the tree alone is exact.
constexpr int RepairLimit = 64;

// Comparisons that pass over a time that is no number.
void Widen(double T, double& Earliest, double& Latest) {
    if (T < Earliest) Earliest = T;
    if (T > Latest) Latest = T;
}

}  // namespace

// The slots as the notes give them now; bounds and tree are made again only
// when a slot differs from what they were made from (a first build, notes
// moved by a pass in between, another document).
void TEnvRangeIndex::Build(TUtauNotes& Notes, int PerPiece) {
    BeginBuild(Notes, PerPiece);
    ForNotePieces(std::max(Notes.Count, 0), PerPiece,
                  [&](std::size_t Piece, int First, int End) { MeasurePiece(Piece, First, End); });
    EndBuild();
}

// Until the build ends the slots count as moved: a build that stops half
// way (a lack of memory in the caller's loop, a caller that gives up)
// leaves the next one to make bounds and tree again.
void TEnvRangeIndex::BeginBuild(TUtauNotes& Notes, int PerPiece) {
    const int Count = std::max(Notes.Count, 0);
    Changed_ = Moved_ || static_cast<std::size_t>(Count) != Slots_.size();
    Moved_ = true;
    Notes_.resize(static_cast<std::size_t>(Count));
    Slots_.resize(static_cast<std::size_t>(Count));
    Measured_ = &Notes;
    // A slot is its note's alone; whether any changed is gathered per piece.
    PieceChanged_.assign(static_cast<std::size_t>(NotePieces(Count, PerPiece)), 0);
}

void TEnvRangeIndex::MeasurePiece(std::size_t Piece, int First, int End) {
    for (int Slot = First - 1; Slot < End - 1; ++Slot) {
        TUtauNote* Note = Measured_->GetNote(Slot + 1);
        const TSlot S = Measure(Note);
        // Bits, not values: a time that is no number is the same time again.
        if (Note == Notes_[Slot] && std::memcmp(&S, &Slots_[Slot], sizeof S) == 0) continue;
        Notes_[Slot] = Note;
        Slots_[Slot] = S;
        PieceChanged_[Piece] = 1;
    }
}

void TEnvRangeIndex::EndBuild() {
    for (const char C : PieceChanged_) Changed_ = Changed_ || C != 0;
    Moved_ = false;
    if (!Changed_) return;
    BuildBounds();
    TreeBuilt_ = false;
}

void TEnvRangeIndex::BuildBounds() {
    const std::size_t Count = Slots_.size();
    LatestUpTo_.resize(Count);
    EarliestFrom_.resize(Count);
    double Latest = -Infinity;
    for (std::size_t Slot = 0; Slot < Count; ++Slot) LatestUpTo_[Slot] = Latest = std::max(Latest, Slots_[Slot].Latest);
    double Earliest = Infinity;
    for (std::size_t Slot = Count; Slot-- > 0;) EarliestFrom_[Slot] = Earliest = std::min(Earliest, Slots_[Slot].Earliest);
    BoundsValid_ = true;
    FirstFinger_ = EndFinger_ = 0;
}

void TEnvRangeIndex::NeedTree() {
    if (TreeBuilt_) return;
    std::lock_guard<std::mutex> Lock(TreeMutex_);
    if (TreeBuilt_) return;
    BuildTree();
    TreeBuilt_ = true;
}

void TEnvRangeIndex::Clear() noexcept {
    for (std::vector<double>* V : {&LatestUpTo_, &EarliestFrom_, &TreeEarliest_, &TreeLatest_}) std::vector<double>().swap(*V);
    std::vector<TUtauNote*>().swap(Notes_);
    std::vector<TSlot>().swap(Slots_);
    TreeBuilt_ = false;
    Moved_ = false;
    FirstFinger_ = EndFinger_ = 0;
}

void TEnvRangeIndex::BuildTree() {
    const int Count = static_cast<int>(Slots_.size());
    Leaves_ = 1;
    while (Leaves_ < Count) Leaves_ *= 2;
    TreeEarliest_.resize(2 * static_cast<std::size_t>(Leaves_));
    TreeLatest_.resize(2 * static_cast<std::size_t>(Leaves_));
    for (int Slot = 0; Slot < Leaves_; ++Slot) {
        TreeEarliest_[Leaves_ + Slot] = Slot < Count ? Slots_[Slot].Earliest : Infinity;
        TreeLatest_[Leaves_ + Slot] = Slot < Count ? Slots_[Slot].Latest : -Infinity;
    }
    for (int Node = Leaves_ - 1; Node >= 1; --Node) {
        TreeEarliest_[Node] = std::min(TreeEarliest_[2 * Node], TreeEarliest_[2 * Node + 1]);
        TreeLatest_[Node] = std::max(TreeLatest_[2 * Node], TreeLatest_[2 * Node + 1]);
    }
}

TEnvRangeIndex::TSlot TEnvRangeIndex::Measure(TUtauNote* Note) {
    TSlot S;
    S.Earliest = Infinity;
    S.Latest = -Infinity;
    if (!Note) return S;
    const double SoundStartMs = Note->StartMs - Note->GetPreUtterance();
    for (int K = 0; K < Points; ++K) Widen(EnvPointTime(SoundStartMs, *Note, FirstPoint + K), S.Earliest, S.Latest);
    return S;
}

void TEnvRangeIndex::Update(int Index) {
    const int Slot = Index - 1;
    if (Slot < 0 || Slot >= static_cast<int>(Slots_.size())) return;
    Slots_[Slot] = Measure(Notes_[Slot]);
    Moved_ = true;
    RepairBounds(Slot);
    if (TreeBuilt_) Lift(Slot);
}

// A slot whose points spread out may raise the running latest bound after
// it and lower the running earliest bound before it; a slot that shrinks
// leaves them wider than needed, which costs only a longer scan.
void TEnvRangeIndex::RepairBounds(int Slot) {
    const int Count = static_cast<int>(Slots_.size());
    int Repairs = 0;
    for (int I = Slot; BoundsValid_ && I < Count && LatestUpTo_[I] < Slots_[Slot].Latest; ++I) {
        LatestUpTo_[I] = Slots_[Slot].Latest;
        BoundsValid_ = ++Repairs <= RepairLimit;
    }
    for (int I = Slot; BoundsValid_ && I >= 0 && EarliestFrom_[I] > Slots_[Slot].Earliest; --I) {
        EarliestFrom_[I] = Slots_[Slot].Earliest;
        BoundsValid_ = ++Repairs <= RepairLimit;
    }
}

void TEnvRangeIndex::Lift(int Slot) {
    TreeEarliest_[Leaves_ + Slot] = Slots_[Slot].Earliest;
    TreeLatest_[Leaves_ + Slot] = Slots_[Slot].Latest;
    for (int Node = (Leaves_ + Slot) / 2; Node >= 1; Node /= 2) {
        TreeEarliest_[Node] = std::min(TreeEarliest_[2 * Node], TreeEarliest_[2 * Node + 1]);
        TreeLatest_[Node] = std::max(TreeLatest_[2 * Node], TreeLatest_[2 * Node + 1]);
    }
}

void TEnvRangeIndex::Scale(double T1, double T2, double R1, double R2) {
    ScaleWithin(0, static_cast<int>(Slots_.size()), T1, T2, R1, R2, FirstFinger_, EndFinger_);
}

void TEnvRangeIndex::ScaleSteps(const std::vector<TStepBlock>& Blocks, int PerPiece) {
    const int Count = static_cast<int>(Slots_.size());
    ForNotePieces(Count, PerPiece, [&](std::size_t, int FirstNote, int EndNote) {
        const int Lo = FirstNote - 1;
        const int Hi = EndNote - 1;
        double Earliest = Infinity;
        double Latest = -Infinity;
        for (int Slot = Lo; Slot < Hi; ++Slot) {
            Earliest = std::min(Earliest, Slots_[Slot].Earliest);
            Latest = std::max(Latest, Slots_[Slot].Latest);
        }
        std::size_t FirstFinger = static_cast<std::size_t>(Lo);
        std::size_t EndFinger = static_cast<std::size_t>(Lo);
        for (const TStepBlock& Block : Blocks) {
            if (!Block.Reaches(FirstNote, EndNote - 1, Earliest, Latest)) continue;
            for (const TScaleStep& Step : Block.Steps) {
                if (Step.Kind == TScaleStep::Own) {
                    if (Step.Note > Lo && Step.Note <= Hi) ScaleOwnPoints(*Notes_[Step.Note - 1], Step.V);
                } else if (Step.V[0] <= Latest && Step.V[1] > Earliest) {
                    // Otherwise no point of the piece lies in the range.
                    ScaleWithin(Lo, Hi, Step.V[0], Step.V[1], Step.V[2], Step.V[3], FirstFinger, EndFinger);
                }
            }
        }
    });
}

void TEnvRangeIndex::ScaleWithin(int Lo, int Hi, double T1, double T2, double R1, double R2,
                                 std::size_t& FirstFinger, std::size_t& EndFinger) {
    int First = Lo;
    int End = Hi;
    if (BoundsValid_) {
        // Before First every point lies before T1; from End on every point at or after T2.
        First = std::max(First, static_cast<int>(FingerSearch(LatestUpTo_, FirstFinger, [T1](double T) { return T < T1; })));
        End = std::min(End, static_cast<int>(FingerSearch(EarliestFrom_, EndFinger, [T2](double T) { return T < T2; })));
    }
    if (End - First <= ScanLimit) {
        for (int Slot = First; Slot < End; ++Slot)
            if (Slots_[Slot].Earliest < T2 && Slots_[Slot].Latest >= T1) ScaleSlot(Slot, T1, T2, R1, R2);
    } else {
        ScaleByTree(First, End, T1, T2, R1, R2);
    }
}

void TEnvRangeIndex::ScaleByTree(int First, int End, double T1, double T2, double R1, double R2) {
    NeedTree();
    struct TVisit {
        int Node, Low, High;  // the node covers slots Low .. High - 1
    };
    std::vector<TVisit> Pending{{1, 0, Leaves_}};
    while (!Pending.empty()) {
        const TVisit V = Pending.back();
        Pending.pop_back();
        if (V.High <= First || V.Low >= End) continue;
        if (!(TreeEarliest_[V.Node] < T2 && TreeLatest_[V.Node] >= T1)) continue;
        if (V.Node >= Leaves_) {
            ScaleSlot(V.Low, T1, T2, R1, R2);
            continue;
        }
        const int Middle = (V.Low + V.High) / 2;
        Pending.push_back({2 * V.Node + 1, Middle, V.High});
        Pending.push_back({2 * V.Node, V.Low, Middle});
    }
}

void TEnvRangeIndex::ScaleSlot(int Slot, double T1, double T2, double R1, double R2) {
    TUtauNote& Note = *Notes_[Slot];
    const double SoundStartMs = Note.StartMs - Note.GetPreUtterance();
    for (int K = 0; K < Points; ++K) {
        const int Point = FirstPoint + K;
        ScalePointInRange(Note, Point, EnvPointTime(SoundStartMs, Note, Point), T1, T2, R1, R2);
    }
}

}  // namespace sorvane
