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
    // The lookup reads what running the steps needs in the same round, in
    // the pieces that took a step; the others are read after it only when
    // some piece took one (a pass without steps needs nothing read).
    Blocks_.resize(static_cast<std::size_t>(Pieces));
    const bool Measure = Lookup_->BeginMeasure(NotesPerPiece);
    ForNotePieces(Notes->Count, NotesPerPiece, [&](std::size_t Piece, int First, int End) {
        TStepBlock& Block = Blocks_[Piece];
        Block.Clear();
        for (int I = First; I < End; ++I) Fill(*Notes->GetNote(I), I, Block);
        if (Measure && !Block.Steps.empty()) Lookup_->MeasurePiece(Piece, First, End);
    });
    const auto Took = [this](std::size_t Piece) { return !Blocks_[Piece].Steps.empty(); };
    std::size_t Taking = 0;
    for (std::size_t Piece = 0; Piece < Blocks_.size(); ++Piece) Taking += Took(Piece) ? 1 : 0;
    if (!Measure || Taking == 0) return;
    if (Taking < Blocks_.size()) {
        ForNotePieces(Notes->Count, NotesPerPiece, [&](std::size_t Piece, int First, int End) {
            if (!Took(Piece)) Lookup_->MeasurePiece(Piece, First, End);
        });
    }
    Lookup_->EndMeasure();
}

}  // namespace sorvane
