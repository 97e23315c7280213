// Pitch planning: how much time each pitch gesture of a note may take and how
// deep it is. What lies in a note's tail (the way out to the next note) is
// written on that note by the planning of the following note; what lies at
// its head on the note itself. Times in ms from the note's start, depths in
// cents.
#include <algorithm>
#include <limits>

#include "document/notes.h"
#include "engine/engine.h"
#include "engine/note_pieces.h"
#include "engine/pass_support.h"

namespace sorvane {
namespace {

// What the note's own planning writes.
void ClearHead(TUtauNote& Note) {
    Note.PitchStep = 0;
    Note.TransInWidth = 0;
    Note.OverWidth = 0;
    Note.RepeatInWidth = 0;
    Note.PhraseAccentWidth = 0;
    Note.OverDepth = 0;
    Note.RepeatDepth = 0;
}

// What the following note's planning writes.
void ClearTail(TUtauNote& Note) {
    Note.PrepWidth = 0;
    Note.TransOutWidth = 0;
    Note.RepeatOutWidth = 0;
    Note.PrepDepth = 0;
}

// The parameters of one direction of a pitch step.
struct TStepParams {
    double PrepDepth;   // cents
    double TransStart;  // ms from the boundary, negative before it
    double TransLen;    // ms
    double OverDepth;   // cents
};

void ShortenTo(double& Width, double Limit) {
    if (Width > Limit) Width = Limit;
}

// What one sung note asks of itself and of the note before it.
void Assign(const TUtauVetra& E, TUtauNote& N) {
    if (OpensLikePhraseHead(N)) {
        N.PhraseAccentWidth = E.PhraseLen;
        return;
    }
    const TUtauNote& Q = *N.PhrasePrevNote;
    // A note that is no head is never the first selected one, so P is a
    // selected note too (possibly a short rest).
    TUtauNote& P = *N.PrevNote;
    if (N.NoteNum == Q.NoteNum) {
        if (N.OddInRun) {
            P.RepeatOutWidth = E.NoteLen / 2;
            N.RepeatInWidth = E.NoteLen / 2;
            N.RepeatDepth = E.NotePow;
        }
        return;
    }
    const TStepParams Step = N.NoteNum > Q.NoteNum
                                 ? TStepParams{E.PrepPowUp, E.OnkaiStartUp, E.OnkaiLenUp, E.OverPowUp}
                                 : TStepParams{E.PrepPowDown, E.OnkaiStartDown, E.OnkaiLenDown, E.OverPowDown};
    // In 64 bits: note numbers far apart must not overflow the difference.
    const long long step = static_cast<long long>(N.NoteNum) - Q.NoteNum;
    N.PitchStep = static_cast<int>(std::clamp<long long>(step, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    if (Step.PrepDepth != 0) P.PrepWidth = E.PrepLen;
    P.TransOutWidth = -Step.TransStart;
    N.TransInWidth = Step.TransLen + Step.TransStart;
    N.OverWidth = E.YuriCycle / 2;
    P.PrepDepth = Step.PrepDepth;
    N.OverDepth = Step.OverDepth;
}

// Shortens the gestures to fit the note and scales the depths with their
// widths, all but the repeat's (FitRepeat).
void Fit(const TUtauVetra& E, TUtauNote& N) {
    const double Half = DurationMs(N) / 2;
    ShortenTo(N.PhraseAccentWidth, Half);
    ShortenTo(N.TransInWidth, Half);
    ShortenTo(N.TransOutWidth, Half);
    double Middle = DurationMs(N) - N.PhraseAccentWidth - N.TransInWidth - N.TransOutWidth;
    if (N.OverWidth > Middle) N.OverWidth = 0;  // dropped, not shortened
    ShortenTo(N.RepeatInWidth, Middle);
    Middle -= N.RepeatInWidth;
    ShortenTo(N.RepeatOutWidth, Middle);
    Middle -= N.RepeatOutWidth;
    ShortenTo(N.PrepWidth, Middle / 3);

    N.PrepDepth = E.PrepLen == 0 ? 0 : N.PrepWidth * N.PrepDepth / E.PrepLen;
    // Without a wobble period there is no overshoot to scale.
    N.OverDepth = E.YuriCycle == 0 ? 0 : N.OverWidth * N.OverDepth / (E.YuriCycle / 2);
    N.ArrivalTime = N.TransInWidth;
}

// The repeat's depth, with its widths in this note and in P, the note
// before, both fitted.
void FitRepeat(const TUtauVetra& E, TUtauNote& N, const TUtauNote* P) {
    if (P) N.RepeatDepth = E.NoteLen == 0 ? 0 : (N.RepeatInWidth + P->RepeatOutWidth) * N.RepeatDepth / E.NoteLen;
}

}  // namespace

void TUtauVetra::PlanPitchSegments() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    const int Count = Notes->Count;
    if (NotePieces(Count, NotesPerPiece) == 1) {
        // On this thread one sweep does: a note is fitted once the note after
        // it has asked for its tail and the one before it is fitted.
        for (int I = 1; I <= Count + 1; ++I) {
            if (I <= Count) {
                TUtauNote& N = *Notes->GetNote(I);
                ClearHead(N);
                ClearTail(N);
                if (IsSung(&N)) Assign(*this, N);
            }
            if (I > 1) {
                TUtauNote& Done = *Notes->GetNote(I - 1);
                Fit(*this, Done);
                FitRepeat(*this, Done, I > 2 ? Done.PrevNote : nullptr);
            }
        }
        return;
    }
    // One round on the task threads. A note clears and writes its head and
    // the tail of the note before it, which nothing else in the round writes
    // (the last note's tail is nobody's). A note is fitted once the note after
    // it has written its tail, and its repeat once it and the note before it
    // are fitted: within a piece as soon as those are done, at the piece's
    // edges (its last note, and the repeat of its first) after the round.
    const auto Plan = [this](int I) {
        TUtauNote& N = *Notes->GetNote(I);
        ClearHead(N);
        if (I > 1) ClearTail(*Notes->GetNote(I - 1));
        if (IsSung(&N)) Assign(*this, N);
    };
    const auto FitOne = [this](int I) { Fit(*this, *Notes->GetNote(I)); };
    const auto FitRepeatOf = [this](int I) {
        TUtauNote& N = *Notes->GetNote(I);
        FitRepeat(*this, N, I > 1 ? N.PrevNote : nullptr);
    };
    const std::vector<TPieceEdge> Edges = ForNotePiecesKeepingEdges(Count, NotesPerPiece, [&](int First, int End) {
        for (int I = First; I < End; ++I) {
            Plan(I);
            if (I - 1 >= First) FitOne(I - 1);
            if (I - 2 >= First) FitRepeatOf(I - 1);
        }
    });
    // Rests too: the curve builder reads a rest's tail values for the note after it.
    ClearTail(*Notes->GetNote(Count));
    for (const TPieceEdge& Edge : Edges) {
        FitOne(Edge.Last);
        FitRepeatOf(Edge.First);
        if (Edge.Last != Edge.First) FitRepeatOf(Edge.Last);
    }
}

}  // namespace sorvane
