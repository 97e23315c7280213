#include "engine/env_range_index.h"

#include <cmath>
#include <limits>

#include "document/notes.h"
#include "engine/note_lookup.h"

namespace sorvane {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr int FirstPoint = 1;  // points 0 and 6 are never scaled
constexpr int LastPoint = 5;

}  // namespace

void TEnvRangeIndex::Build(TUtauNotes& Notes) {
    const int Count = Notes.Count;
    Notes_.assign(Count, nullptr);
    SoundStartMs_.assign(Count, 0);
    Leaves_ = 1;
    while (Leaves_ < Count) Leaves_ *= 2;
    Earliest_.assign(2 * Leaves_, Infinity);
    Latest_.assign(2 * Leaves_, -Infinity);
    for (int Slot = 0; Slot < Count; ++Slot) {
        TUtauNote* Note = Notes.GetNote(Slot + 1);
        Notes_[Slot] = Note;
        if (Note) SoundStartMs_[Slot] = Note->StartMs - Note->GetPreUtterance();
        Refresh(Slot);
    }
    for (int Node = Leaves_ - 1; Node >= 1; --Node) {
        Earliest_[Node] = std::fmin(Earliest_[2 * Node], Earliest_[2 * Node + 1]);
        Latest_[Node] = std::fmax(Latest_[2 * Node], Latest_[2 * Node + 1]);
    }
}

void TEnvRangeIndex::Update(int Index) {
    const int Slot = Index - 1;
    if (Slot < 0 || Slot >= static_cast<int>(Notes_.size())) return;
    Refresh(Slot);
    Lift(Slot);
}

// A point whose time is no number lies in no range, so it is left out of
// the bounds (fmin and fmax drop it).
void TEnvRangeIndex::Refresh(int Slot) {
    double Earliest = Infinity;
    double Latest = -Infinity;
    if (const TUtauNote* Note = Notes_[Slot]) {
        for (int Point = FirstPoint; Point <= LastPoint; ++Point) {
            const double T = EnvPointTime(SoundStartMs_[Slot], *Note, Point);
            Earliest = std::fmin(Earliest, T);
            Latest = std::fmax(Latest, T);
        }
    }
    Earliest_[Leaves_ + Slot] = Earliest;
    Latest_[Leaves_ + Slot] = Latest;
}

void TEnvRangeIndex::Lift(int Slot) {
    for (int Node = (Leaves_ + Slot) / 2; Node >= 1; Node /= 2) {
        Earliest_[Node] = std::fmin(Earliest_[2 * Node], Earliest_[2 * Node + 1]);
        Latest_[Node] = std::fmax(Latest_[2 * Node], Latest_[2 * Node + 1]);
    }
}

void TEnvRangeIndex::Scale(double T1, double T2, double R1, double R2) {
    if (Notes_.empty()) return;
    Pending_.assign(1, 1);
    while (!Pending_.empty()) {
        const int Node = Pending_.back();
        Pending_.pop_back();
        if (!(Earliest_[Node] < T2 && Latest_[Node] >= T1)) continue;
        if (Node < Leaves_) {
            Pending_.push_back(2 * Node + 1);
            Pending_.push_back(2 * Node);
            continue;
        }
        const int Slot = Node - Leaves_;
        TUtauNote& Note = *Notes_[Slot];
        for (int Point = FirstPoint; Point <= LastPoint; ++Point) {
            const double T = EnvPointTime(SoundStartMs_[Slot], Note, Point);
            ScalePointInRange(Note, Point, T, T1, T2, R1, R2);
        }
    }
}

}  // namespace sorvane
