#pragma once
// The first half of a scaling pass: its steps, note by note on the task
// threads, each piece of notes summed up in a block (see TStepBlock).
#include <cstddef>

#include "engine/engine.h"
#include "engine/note_pieces.h"

namespace sorvane {

template <class TFill>
void TUtauVetra::CollectSteps(int PerNote, TFill Fill) {
    const std::size_t Per = static_cast<std::size_t>(PerNote);
    const int Count = Notes->Count;
    // Room for the most steps a pass takes, so that no pass of the run
    // moves it.
    constexpr std::size_t MostPerNote = 3;
    Steps_.reserve(MostPerNote * static_cast<std::size_t>(Count));
    Steps_.resize(Per * static_cast<std::size_t>(Count));
    Blocks_.assign(static_cast<std::size_t>(NotePieces(Count, NotesPerPiece)), TStepBlock{});
    ForNotePieces(Count, NotesPerPiece, [&](std::size_t Piece, int First, int End) {
        TStepBlock& Block = Blocks_[Piece];
        Block.First = Per * static_cast<std::size_t>(First - 1);
        Block.End = Per * static_cast<std::size_t>(End - 1);
        for (int I = First; I < End; ++I) {
            TScaleStep* Steps = &Steps_[Per * static_cast<std::size_t>(I - 1)];
            for (std::size_t K = 0; K < Per; ++K) Steps[K] = TScaleStep{};
            Fill(*Notes->GetNote(I), I, Steps);
            for (std::size_t K = 0; K < Per; ++K) Block.Add(Steps[K]);
        }
    });
}

}  // namespace sorvane
