#pragma once
// The first half of a scaling pass: its steps, note by note on the task
// threads, each piece of notes in a block of its own (see TStepBlock).
#include <cstddef>

#include "engine/engine.h"
#include "engine/note_pieces.h"

namespace sorvane {

template <class TFill>
void TUtauVetra::CollectSteps(TFill Fill) {
    const int Pieces = NotePieces(Notes->Count, NotesPerPiece);
    if (Pieces == 1) {
        // In order on this thread: each step runs as it is worked out.
        Blocks_.clear();
        TStepBlock Now;
        Now.RunNow = Lookup_.get();
        Now.NotesNow = Notes;
        for (int I = 1; I <= Notes->Count; ++I) Fill(*Notes->GetNote(I), I, Now);
        return;
    }
    // The lookup reads what running the steps needs in the same round.
    Blocks_.resize(static_cast<std::size_t>(Pieces));
    const bool Measure = Lookup_->BeginMeasure(NotesPerPiece);
    ForNotePieces(Notes->Count, NotesPerPiece, [&](std::size_t Piece, int First, int End) {
        TStepBlock& Block = Blocks_[Piece];
        Block.Clear();
        for (int I = First; I < End; ++I) Fill(*Notes->GetNote(I), I, Block);
        if (Measure) Lookup_->MeasurePiece(Piece, First, End);
    });
    if (Measure) Lookup_->EndMeasure();
}

}  // namespace sorvane
