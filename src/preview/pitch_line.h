#pragma once
// The sung pitch as the hosts draw it from the notes' pitch-bend curves.
#include "preview/preview.h"

namespace sorvane {

class TUtauNote;

// The pitch between two curve points by the shape of the segment, with U
// running from 0 at the first point to 1 at the second:
//   S (and anything unknown): sine ease in-out, Y0 + (Y1 - Y0)(1 - cos(pi U)) / 2
//   L: straight; R: sine ease-out, Y0 + (Y1 - Y0) sin(pi U / 2);
//   J: sine ease-in, Y0 + (Y1 - Y0)(1 - cos(pi U / 2)).
double SegmentPitch(char Shape, double Y0, double Y1, double U);

// The stretch of time a note's pitch covers: from its note-on or its first
// curve point, whichever is earlier, to its end or its last point, whichever
// is later. A note without points covers its note-on to its end.
struct TPitchSpan {
    double FromMs;
    double ToMs;
};
TPitchSpan PitchSpan(TUtauNote& Note);

// Appends the note's pitch in cents from FromMs to ToMs (within its span) to
// Line: flat at the first point's pitch before it and at the last point's
// after it, the note's own pitch where it has no points. Curved segments are
// sampled at an even count of steps, so a segment's middle is a vertex.
void AppendNotePitch(TUtauNote& Note, double FromMs, double ToMs, TPreviewLine& Line);

// The selected notes' sung pitch: each note from the start of its span, a
// later note taking over where its span begins inside the one before; a line
// ends where no note sounds (rests and gaps).
std::vector<TPreviewLine> PitchLines(TUtauNotes& Notes);

}  // namespace sorvane
