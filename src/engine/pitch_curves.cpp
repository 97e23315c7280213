// Pitch curves: every sung note's pitch-bend curve is rebuilt from its plan.
// It opens with a phrase accent, a repeat accent or the transition from the
// previous pitch (preparation before it, overshoot after it), then wobbles,
// wide and slow at first, settling to a steady depth and period, until the
// way to the next note begins. Times are ms from the note's start, pitches
// absolute cents as AddPitchPoint takes them.
#include <cmath>

#include "document/notes.h"
#include "document/stringtools.h"
#include "engine/engine.h"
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

}  // namespace

void TUtauVetra::BuildPitchCurves() {
    if (!BeginPass()) return;
    PlanPitchSegments();
    const bool Wobble = PitchCenter != 0 || YuriPow != 0 || NomalPow != 0;

    for (int I = 1; I <= Notes->Count; ++I) {
        TUtauNote& N = *Notes->GetNote(I);
        N.Portamento.Clear();
        if (!IsSung(&N)) continue;

        const double Base = N.NoteNum * 100.0;
        TCursor K;
        if (OpensLikePhraseHead(N)) {
            const double T0 = -N.GetPreUtterance();  // the start of the note's sound
            if (PhrasePow != 0) {
                N.AddPitchPoint("", T0 - AccentLeadMs, Base);
                N.AddPitchPoint("L", T0, Base + PhrasePow);
            } else {
                N.AddPitchPoint("", T0, Base);
            }
            if (T0 < 0) N.AddPitchPoint("L", 0, Base + PhrasePow);
            K.B = N.AddPitchPoint("S", N.PhraseAccentWidth, Base);
            K.C = N.PhraseAccentWidth;
            K.Q = YuriCycle;
            K.D = Base;
            K.E = PhrasePow == 0 ? -NomalPow : -SignOf(PhrasePow) * YuriPow;
        } else if (N.PitchStep == 0) {
            const double PrevRepeatOut = N.PrevNote ? N.PrevNote->RepeatOutWidth : 0;
            if (N.RepeatDepth != 0) {
                N.AddPitchPoint("", -PrevRepeatOut, Base);
                K.B = N.AddPitchPoint("S", 0, Base + N.RepeatDepth);
                K.C = N.RepeatInWidth;
                K.Q = (N.RepeatInWidth + PrevRepeatOut) * 2 / GensuiCycle;
                K.E = -N.RepeatDepth * std::fabs(PitchCenter) * 0.5 * GensuiPow;
                K.D = Base + N.RepeatDepth;
            } else {
                K.C = 0;
                K.Q = NomalCycle;
                K.E = -NomalPow;
                K.D = Base;
            }
        } else {
            const TUtauNote& P = *N.PrevNote;
            const double Prev = N.PhrasePrevNote->NoteNum * 100.0;
            if (P.PrepWidth > 0 && P.PrepDepth != 0) {
                N.AddPitchPoint("", -P.TransOutWidth - P.PrepWidth, Prev);
                N.AddPitchPoint("S", -P.TransOutWidth, Prev + P.PrepDepth);
            } else {
                N.AddPitchPoint("", -P.TransOutWidth, Prev);
            }
            K.B = N.AddPitchPoint("S", N.TransInWidth, Base + N.OverDepth);
            K.C = N.TransInWidth;
            K.D = Base + N.OverDepth;
            K.Q = YuriCycle / GensuiCycle;
            // Without a wobble period the overshoot was dropped in planning.
            K.E = YuriCycle == 0 ? 0
                                 : -GensuiPow * SignOf(N.PitchStep) * YuriPow * N.OverWidth /
                                       (YuriCycle / 2);
        }

        const double EndMs = DurationMs(N) - N.TransOutWidth - N.PrepWidth;
        if (!Wobble) {
            if (K.D != Base) N.AddPitchPoint("R", K.C + K.Q / 4, Base);
            WorkCycle = K.Q;
            continue;
        }
        while (K.C < EndMs) {
            if (K.Q > NomalCycle) K.Q = NomalCycle;
            // Guard against settings no dialog allows: a period that is no
            // positive number, or a frequency factor that would not shrink
            // or grow it sensibly, ends the wobble.
            if (!(K.Q > 0) || !std::isfinite(K.Q) || !(GensuiCycle > 0)) break;
            if (std::fabs(K.E) < NomalPow) K.E = SignOf(K.E) * NomalPow;
            K.C += K.Q / 2;
            if (K.C > EndMs) {
                if (K.C - EndMs > K.Q / 4) break;
                K.C = EndMs;
            }
            K.D = Base + K.E + std::fabs(K.E) * PitchCenter;
            if (N.Portamento.Count() >= TPortamento::MaxPoints) {
                // Every further swing would fail to add; the last stored
                // point keeps its swing pitch, as after a failed add.
                K.B = -1;
                break;
            }
            if (N.Portamento.Count() == 0) N.AddPitchPoint("", K.C - K.Q / 2, K.D);
            K.B = N.AddPitchPoint("S", K.C, K.D);
            K.Q = K.Q / GensuiCycle;
            K.E = -GensuiPow * K.E;
        }
        WorkCycle = K.Q;
        if (K.B != -1 && N.Portamento.Count() >= 2) N.Portamento.Points[K.B].Pitch = 0;
    }
}

}  // namespace sorvane
