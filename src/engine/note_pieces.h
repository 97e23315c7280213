#pragma once
// A pass's loop over the selected notes on the task threads, for loops in
// which a note's step writes nothing that another note's step of the same
// loop reads. Without task threads the pieces run in order on this thread.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "document/notes.h"
#include "document/parallel_tasks.h"

namespace sorvane {

// Fewer notes than this in a piece cost more to hand over than to do.
inline constexpr int kNotesPerPiece = 512;

// How many pieces ForNotePieces cuts Count notes into, each of at least
// PerPiece notes (at least 1).
inline int NotePieces(int Count, int PerPiece) {
    if (TaskThreads() <= 1) return 1;
    return std::max(1, Count / std::max(PerPiece, 1));
}

// Calls Step(Piece, First, End) for the notes First .. End - 1 of each of
// the NotePieces pieces of 1 .. Count and returns when all have run.
template <class TStep>
void ForNotePieces(int Count, int PerPiece, TStep Step) {
    const int Pieces = NotePieces(Count, PerPiece);
    RunTasks(static_cast<std::size_t>(Pieces), [&](std::size_t Piece) {
        const auto Cut = [&](std::size_t P) {
            return 1 + static_cast<int>(static_cast<long long>(Count) * static_cast<long long>(P) / Pieces);
        };
        Step(Piece, Cut(Piece), Cut(Piece + 1));
    });
}

// A piece's first and last note.
struct TPieceEdge {
    int First = 0, Last = 0;
};

// ForNotePieces with Step(First, End), for loops whose notes at the pieces'
// edges wait for the pieces beside them: returns each piece's edges, in the
// pieces' order, for the steps left to run after the round.
template <class TStep>
std::vector<TPieceEdge> ForNotePiecesKeepingEdges(int Count, int PerPiece, TStep Step) {
    std::vector<TPieceEdge> Edges(static_cast<std::size_t>(NotePieces(Count, PerPiece)));
    ForNotePieces(Count, PerPiece, [&](std::size_t Piece, int First, int End) {
        Edges[Piece] = {First, End - 1};
        Step(First, End);
    });
    return Edges;
}

// Works out every list entry's effective pre-utterance and overlap, which
// a note otherwise works out (and writes) on first use, from its own values
// and its predecessor's length: after this, steps on several threads only
// read them.
inline void SettleEffectiveValues(TUtauNotes& Notes, int PerPiece) {
    ForNotePieces(static_cast<int>(Notes.NoteList.size()), PerPiece, [&](std::size_t, int First, int End) {
        for (int Index = First - 1; Index < End - 1; ++Index)
            if (TUtauNote* Note = Notes.GetNote(Index)) Note->GetPreUtterance();
    });
}

}  // namespace sorvane
