// Envelope initialisation: every sung note gets a clean envelope, all points
// at 100 %, an attack bump around the attack position and a short fade-out
// before its end. Where two notes already crossfade, the crossfade is kept
// and only the inside of the note is shaped. Times are ms from the start of
// the note's sound; the note-on lies at GetPreUtterance.
#include <cmath>

#include "document/notes.h"
#include "document/stringtools.h"
#include "engine/engine.h"
#include "engine/envelope_volume.h"
#include "engine/note_pieces.h"
#include "engine/pass_support.h"

namespace sorvane {
namespace {

constexpr double MinGapMs = 5;              // kept between points and from the sound's start
constexpr double FadeOutMs = 35;            // from point 4 to the envelope's end
constexpr double CrossfadeToleranceMs = 2;  // overlap and fade widths that match
constexpr int Full = 100;                   // percent

double T(const TUtauNote& Note, int Point) { return Note.Envelope[Point].Time; }

void CleanUpFilePoints(TUtauNote& Note) {
    auto& Env = Note.Envelope;
    Note.Intensity = 100;
    if (!Env[5].Used) {
        Env[5].Used = true;
        Note.SetEnvPoint(5, (Env[2].Volume + Env[3].Volume) / 2, (T(Note, 2) + T(Note, 3)) / 2);
    }
    if (Env[1].Width == 0 && Env[1].Volume == 0) Note.SetEnvPoint(1, Env[2].Volume, T(Note, 2));
    if (Env[4].Width == 0 && Env[4].Volume == 0) Note.SetEnvPoint(4, Env[3].Volume, T(Note, 3));
}

bool CrossfadesWithPrev(TUtauNote& Note) {
    if (!IsSung(&Note) || !Note.PrevNote) return false;
    const double Overlap = Note.GetVoiceOverlap();
    return std::fabs(Overlap - Note.Envelope[1].Width) < CrossfadeToleranceMs &&
           std::fabs(Overlap - Note.PrevNote->Envelope[4].Width) < CrossfadeToleranceMs;
}

void FadeOut(TUtauNote& Note, double Pre) {
    auto& Env = Note.Envelope;
    Env[4].Width = FadeOutMs;
    if (T(Note, 6) - FadeOutMs < Pre + MinGapMs) Env[4].Width = T(Note, 6) - (Pre + MinGapMs);
    Note.CalcEnvTimes();
}

// The attack as the engine's parameters give it.
struct TAttack {
    double StartMs;     // peak position relative to the note-on
    double BandMs;      // half width of the bump
    int PeakRounded;    // percent, Trunc(100 x ratio + 0.5)
    int PeakTruncated;  // percent, Trunc(100 x ratio)
};

// A crossfade whose fade-in ends after the note-on leaves no room for an
// attack: the inner points are spread evenly at 100 %.
void SpreadInsideCrossfade(TUtauNote& Note) {
    Note.SetEnvPoint(5, Full, (T(Note, 4) + T(Note, 1)) / 2);
    Note.SetEnvPoint(2, Full, (T(Note, 5) + T(Note, 1)) / 2);
    Note.SetEnvPoint(3, Full, (T(Note, 4) + T(Note, 5)) / 2);
    Note.ArrivalTime = 0;
}

// After a kept crossfade the peak is point 5, behind the fade-in's point 1.
void AttackAfterCrossfade(TUtauNote& Note, double Pre, const TAttack& Attack) {
    const double X = Pre + Attack.StartMs;
    if (X >= T(Note, 1) + MinGapMs)
        Note.SetEnvPoint(5, Attack.PeakRounded, X);
    else
        Note.SetEnvPoint(5, Attack.PeakTruncated, T(Note, 1) + MinGapMs);
    if (T(Note, 4) - MinGapMs < T(Note, 5)) {
        if (T(Note, 4) - MinGapMs >= T(Note, 2))
            Note.SetEnvPoint(5, Full, T(Note, 4) - MinGapMs);
        else
            Note.SetEnvPoint(5, Full, (T(Note, 4) + T(Note, 2)) / 2);
    }
    Note.ArrivalTime = T(Note, 5) - Pre;
    if (T(Note, 5) - Attack.BandMs >= T(Note, 1) + MinGapMs)
        Note.SetEnvPoint(2, Full, T(Note, 5) - Attack.BandMs);
    else
        Note.SetEnvPoint(2, Full, (T(Note, 5) + T(Note, 1)) / 2);
    if (T(Note, 5) + Attack.BandMs > T(Note, 4) - MinGapMs)
        Note.SetEnvPoint(3, Full, (T(Note, 4) + T(Note, 5)) / 2);
    else
        Note.SetEnvPoint(3, Full, T(Note, 5) + Attack.BandMs);
}

// Without a crossfade the peak is point 2; point 3 goes two thirds of the
// way from point 5 to point 4.
void AttackOnOwn(TUtauNote& Note, double Pre, const TAttack& Attack) {
    const double X = Pre + Attack.StartMs;
    Note.SetEnvPoint(2, Attack.PeakTruncated, X >= MinGapMs ? X : MinGapMs);
    if (T(Note, 4) - MinGapMs < T(Note, 2)) {
        if (T(Note, 4) - MinGapMs >= 0)
            Note.SetEnvPoint(2, Full, T(Note, 4) - MinGapMs);
        else
            Note.SetEnvPoint(2, Full, T(Note, 4) / 2);
    }
    Note.ArrivalTime = T(Note, 2) - Pre;
    if (T(Note, 2) - Attack.BandMs < MinGapMs)
        Note.SetEnvPoint(1, Full, T(Note, 2) / 2);
    else
        Note.SetEnvPoint(1, Full, T(Note, 2) - Attack.BandMs);
    if (T(Note, 2) + Attack.BandMs > T(Note, 4) - MinGapMs)
        Note.SetEnvPoint(5, Full, (T(Note, 4) + T(Note, 2)) / 2);
    else
        Note.SetEnvPoint(5, Full, T(Note, 2) + Attack.BandMs);
    Note.SetEnvPoint(3, Full, Interpolate(T(Note, 5), T(Note, 4), 2.0 / 3.0));
}

void ShapeEnvelope(TUtauNote& Note, const TAttack& Attack) {
    const double Pre = Note.GetPreUtterance();
    for (int Point = 1; Point <= 5; ++Point) Note.Envelope[Point].Volume = Full;
    if (!Note.NextNote || !Note.NextNote->CrossfadeWithPrev) FadeOut(Note, Pre);
    if (Note.CrossfadeWithPrev && T(Note, 1) > Pre)
        SpreadInsideCrossfade(Note);
    else if (Note.CrossfadeWithPrev)
        AttackAfterCrossfade(Note, Pre, Attack);
    else
        AttackOnOwn(Note, Pre, Attack);
}

}  // namespace

void TUtauVetra::InitEnvelopes() {
    const TPass Pass = BeginPass();
    if (!Pass) return;
    const int Count = Notes->Count;
    const TAttack Attack{EnvAttackStart, EnvAttackBand, EnvVolumeArg(100 * EnvAttackVol + 0.5),
                         EnvVolumeArg(100 * EnvAttackVol)};

    // The steps write only the note in hand. A note's crossfade is judged
    // once it and the note before are cleaned up, and its envelope shaped
    // once it and the note after are judged, before which the note after
    // reads its fade-out width: within a piece each step runs as soon as
    // those are done, at the pieces' edges (the judging of a piece's first
    // note, the shaping of its first and last) after the round, in order.
    // The effective values are settled first: the steps only read them.
    SettleEffectiveValues(*Notes, NotesPerPiece);
    const auto Judge = [this](int I) {
        TUtauNote& Note = *Notes->GetNote(I);
        Note.CrossfadeWithPrev = CrossfadesWithPrev(Note);
    };
    const auto Shape = [this, &Attack](int I) {
        TUtauNote& Note = *Notes->GetNote(I);
        if (IsSung(&Note)) ShapeEnvelope(Note, Attack);
    };
    const std::vector<TPieceEdge> Edges = ForNotePiecesKeepingEdges(Count, NotesPerPiece, [&](int First, int End) {
        for (int I = First; I < End; ++I) {
            TUtauNote& Note = *Notes->GetNote(I);
            if (IsSung(&Note)) CleanUpFilePoints(Note);
            if (I > First) Judge(I);
            if (I - 1 > First) Shape(I - 1);
        }
    });
    for (std::size_t Piece = 0; Piece < Edges.size(); ++Piece) {
        const TPieceEdge& Edge = Edges[Piece];
        Judge(Edge.First);
        if (Piece > 0) Shape(Edges[Piece - 1].Last);
        if (Edge.First != Edge.Last) Shape(Edge.First);
    }
    Shape(Edges.back().Last);
}

}  // namespace sorvane
