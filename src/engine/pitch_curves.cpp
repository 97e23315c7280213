// Pitch curves: every sung note's pitch-bend curve is rebuilt from its plan.
// It opens with a phrase accent, a repeat accent or the transition from the
// previous pitch (preparation before it, overshoot after it), then wobbles,
// wide and slow at first, settling to a steady depth and period, until the
// way to the next note begins. Times are ms from the note's start, pitches
// absolute cents as AddPitchPoint takes them.
#include <cmath>
#include <utility>
#include <vector>

#include "document/notes.h"
#include "document/stringtools.h"
#include "engine/engine.h"
#include "engine/note_pieces.h"
#include "engine/pass_support.h"

namespace sorvane {
namespace {

constexpr double AccentLeadMs = 5;  // the phrase accent is reached within 5 ms

// The state of the curve builder for one note.
struct TCursor {
    double C = 0;   // ms: where the next swing starts
    double Q = 0;   // ms: current wobble period; one point per half period
    double E = 0;   // cents: current swing, signed
    double D = 0;   // cents: last pitch written, absolute
    int B = -1;     // index of the point the last swing (or the opening) added, -1 when that failed
};

// The accent of a phrase's first note: from the start of the sound the pitch
// jumps to the accent within 5 ms, holds it to the note-on and releases to
// the note's pitch by the end of the accent.
TCursor OpenPhrase(const TUtauVetra& E, TUtauNote& N, double Base) {
    const double T0 = -N.GetPreUtterance();  // the start of the note's sound
    if (E.PhrasePow != 0) {
        N.AddPitchPoint("", T0 - AccentLeadMs, Base);
        N.AddPitchPoint("L", T0, Base + E.PhrasePow);
    } else {
        N.AddPitchPoint("", T0, Base);
    }
    if (T0 < 0) N.AddPitchPoint("L", 0, Base + E.PhrasePow);
    TCursor K;
    K.B = N.AddPitchPoint("S", N.PhraseAccentWidth, Base);
    K.C = N.PhraseAccentWidth;
    K.Q = E.YuriCycle;
    K.D = Base;
    // The first swing goes against the accent.
    K.E = E.PhrasePow == 0 ? -E.NomalPow : -SignOf(E.PhrasePow) * E.YuriPow;
    return K;
}

// A note on the pitch of the sung note before it: the repeat accent of an
// odd-numbered note of the run, or nothing but the steady wobble.
TCursor OpenSamePitch(const TUtauVetra& E, TUtauNote& N, double Base) {
    TCursor K;
    if (N.RepeatDepth == 0) {
        K.C = 0;
        K.Q = E.NomalCycle;
        K.E = -E.NomalPow;
        K.D = Base;
        return K;
    }
    const double PrevRepeatOut = N.PrevNote ? N.PrevNote->RepeatOutWidth : 0;
    N.AddPitchPoint("", -PrevRepeatOut, Base);
    K.B = N.AddPitchPoint("S", 0, Base + N.RepeatDepth);
    K.C = N.RepeatInWidth;
    K.Q = (N.RepeatInWidth + PrevRepeatOut) * 2 / E.GensuiCycle;
    K.E = -N.RepeatDepth * std::fabs(E.PitchCenter) * 0.5 * E.GensuiPow;
    K.D = Base + N.RepeatDepth;
    return K;
}

// A step from the previous sung pitch: the preparation bends the old pitch
// just before the transition, which ends on the overshoot.
TCursor OpenStep(const TUtauVetra& E, TUtauNote& N, double Base) {
    const TUtauNote& P = *N.PrevNote;
    const double Prev = N.PhrasePrevNote->NoteNum * 100.0;
    if (P.PrepWidth > 0 && P.PrepDepth != 0) {
        N.AddPitchPoint("", -P.TransOutWidth - P.PrepWidth, Prev);
        N.AddPitchPoint("S", -P.TransOutWidth, Prev + P.PrepDepth);
    } else {
        N.AddPitchPoint("", -P.TransOutWidth, Prev);
    }
    TCursor K;
    K.B = N.AddPitchPoint("S", N.TransInWidth, Base + N.OverDepth);
    K.C = N.TransInWidth;
    K.D = Base + N.OverDepth;
    K.Q = E.YuriCycle / E.GensuiCycle;
    // After a rise the next swing goes down, after a fall up; without a
    // wobble period the overshoot was dropped in planning.
    K.E = E.YuriCycle == 0 ? 0
                           : -E.GensuiPow * SignOf(N.PitchStep) * E.YuriPow * N.OverWidth /
                                 (E.YuriCycle / 2);
    return K;
}

// One point per half period until the way to the next note begins; the
// period shrinks or grows by GensuiCycle up to NomalCycle, each swing turns
// and scales by GensuiPow but stays at least NomalPow deep. The last swing
// lands on the note's pitch.
void Wobble(const TUtauVetra& E, TUtauNote& N, double Base, double EndMs, TCursor& K) {
    while (K.C < EndMs) {
        if (K.Q > E.NomalCycle) K.Q = E.NomalCycle;
        // Guard against settings no dialog allows: a period that is no
        // positive number, or a frequency factor that is not positive, ends
        // the wobble.
        if (!(K.Q > 0) || !std::isfinite(K.Q) || !(E.GensuiCycle > 0)) break;
        if (std::fabs(K.E) < E.NomalPow) K.E = SignOf(K.E) * E.NomalPow;
        K.C += K.Q / 2;
        if (K.C > EndMs) {
            if (K.C - EndMs > K.Q / 4) break;
            K.C = EndMs;
        }
        K.D = Base + K.E + std::fabs(K.E) * E.PitchCenter;
        if (N.Portamento.Count() >= TPortamento::MaxPoints) {
            // Every further swing would fail to add; the last stored point
            // keeps its swing pitch, as after a failed add. Stopping here
            // also bounds the loop by the curve's size.
            K.B = -1;
            break;
        }
        if (N.Portamento.Count() == 0) N.AddPitchPoint("", K.C - K.Q / 2, K.D);
        K.B = N.AddPitchPoint("S", K.C, K.D);
        K.Q = K.Q / E.GensuiCycle;
        K.E = -E.GensuiPow * K.E;
    }
    if (K.B != -1 && N.Portamento.Count() >= 2) N.Portamento.Points[K.B].Pitch = 0;
}

// Each curve is built in room for the longest one, lent from note to note,
// and then kept in room of its own length: grown point by point, the
// curves of a long song would hold up to twice the room they use.
void KeepBuiltCurve(std::vector<TPortaPoint>& Built, std::vector<TPortaPoint>& Spare) {
    // Spare holds the room the curve was read with
    if (Built.empty()) {
        std::vector<TPortaPoint>().swap(Spare);
    } else {
        Spare.assign(Built.begin(), Built.end());
    }
    std::swap(Built, Spare);
    Spare.clear();
}

// One sung note's curve; returns the wobble period it ended with.
double BuildCurve(const TUtauVetra& E, TUtauNote& N, bool WobbleOn) {
    const double Base = N.NoteNum * 100.0;
    TCursor K = OpensLikePhraseHead(N) ? OpenPhrase(E, N, Base)
                : N.PitchStep == 0     ? OpenSamePitch(E, N, Base)
                                       : OpenStep(E, N, Base);
    if (WobbleOn) {
        Wobble(E, N, Base, DurationMs(N) - N.TransOutWidth - N.PrepWidth, K);
    } else if (K.D != Base && K.Q > 0 && std::isfinite(K.Q)) {
        // A round return to the note's pitch; a period no dialog allows
        // (a frequency factor of 0 or below) would put it nowhere.
        N.AddPitchPoint("R", K.C + K.Q / 4, Base);
    }
    return K.Q;
}

}  // namespace

void TUtauVetra::BuildPitchCurves() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    PlanPitchSegments();
    const bool WobbleOn = PitchCenter != 0 || YuriPow != 0 || NomalPow != 0;
    // A curve reads the plan of its note and the one before, which is
    // settled: the notes are built piece by piece on the task threads. The
    // working period is the one the last sung note ended with.
    struct TLastSung {
        bool Found = false;
        double Cycle = 0;
    };
    std::vector<TLastSung> Last(static_cast<std::size_t>(NotePieces(Notes->Count, NotesPerPiece)));
    ForNotePieces(Notes->Count, NotesPerPiece, [&](std::size_t Piece, int First, int End) {
        std::vector<TPortaPoint> Room;
        Room.reserve(TPortamento::MaxPoints);
        for (int I = First; I < End; ++I) {
            TUtauNote& N = *Notes->GetNote(I);
            N.Portamento.Clear();
            std::swap(N.Portamento.Points, Room);
            if (IsSung(&N)) Last[Piece] = {true, BuildCurve(*this, N, WobbleOn)};
            KeepBuiltCurve(N.Portamento.Points, Room);
        }
    });
    for (auto It = Last.rbegin(); It != Last.rend(); ++It) {
        if (!It->Found) continue;
        WorkCycle = It->Cycle;
        break;
    }
}

}  // namespace sorvane
