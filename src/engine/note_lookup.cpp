/*
 * Gives one note's pitch in cents at a time, linear between its portamento points and held level
 * beyond the outermost.
 */
#include "engine/note_lookup.h"

#include "document/note.h"

namespace sorvane {

double PitchOnNote(const TUtauNote& Note, double TimeMs) {
    const auto& Points = Note.Portamento.Points;
    const double Base = Note.NoteNum * 100.0;
    // Fewer than two points make no curve, so the pitch jumps at StartMs.
    if (Points.size() < 2) {
        if (TimeMs < Note.StartMs && Note.PrevNote) return Note.PrevNote->NoteNum * 100.0;
        return Base;
    }
    // Searching from the end leaves Points[Last] later than TimeMs, so T1 - T0 below cannot be
    // zero even when points share a time.
    std::size_t Last = Points.size();
    while (Last > 0 && !(Note.StartMs + Points[Last - 1].Time <= TimeMs)) --Last;
    if (Last == 0) return Base + Points.front().Pitch;
    if (Last == Points.size()) return Base + Points.back().Pitch;
    const TPortaPoint& A = Points[Last - 1];
    const TPortaPoint& B = Points[Last];
    const double T0 = Note.StartMs + A.Time;
    const double T1 = Note.StartMs + B.Time;
    const double P0 = Base + A.Pitch;
    const double P1 = Base + B.Pitch;
    return P0 + (P1 - P0) * (TimeMs - T0) / (T1 - T0);
}

}  // namespace sorvane
