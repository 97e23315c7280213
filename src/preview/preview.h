#pragma once
// The preview of a tuning run: the selected notes as they were loaded and as
// OK would write them, reduced to plain numbers that any view can draw.
//
// How a view draws it (the SVG writer and the dialog's page do exactly this):
//   - Time runs left to right in ms on the StartMs scale (0 at the first
//     selected note's note-on); the view maps [StartMs, EndMs] of TPreview to
//     its width, or a part of it when zoomed. Label the axis in seconds.
//   - The piano roll: pitch runs upwards in cents (NoteNum x 100); rows from
//     LowNoteNum to HighNoteNum, one per semitone, named by NoteName ("C4" is
//     NoteNum 60), grid lines at every semitone, heavier at every C.
//   - Notes: for each TPreviewNote that is not a Rest, a bar from StartMs to
//     EndMs on its NoteNum row with its Lyric; a rest is a gap.
//   - Pitch: each line of LoadedPitch thin and grey, each line of TunedPitch
//     bold in colour; a line is a polyline to be drawn through its points in
//     order (points may share a time: a jump). Lines end where nothing sounds.
//   - Envelopes: below the roll, a band scaled 0 to 200 percent; for each
//     note its LoadedEnvelope dashed and TunedEnvelope solid, polylines again.
//   - Under the mouse: NoteAt gives the note sounding at a time.
// The tuned data are what the host reads back from the written file (the
// pitch-bend values and envelope widths rounded as they are written), so the
// picture is what the host will show after OK.
#include <string>
#include <vector>

namespace sorvane {

class TUtauNotes;

// One vertex of a polyline: ms on the StartMs scale, and cents or percent.
struct TPreviewPoint {
    double TimeMs;
    double Value;
};
using TPreviewLine = std::vector<TPreviewPoint>;

inline bool operator==(const TPreviewPoint& A, const TPreviewPoint& B) {
    return A.TimeMs == B.TimeMs && A.Value == B.Value;
}

// One selected note.
struct TPreviewNote {
    std::string Section;  // "#0012", as the host numbers it
    std::string Lyric;    // UTF-8
    int NoteNum;          // row of the bar
    double StartMs;       // note-on
    double EndMs;         // note-on plus the note's length
    bool Rest;            // drawn as a gap
    TPreviewLine LoadedEnvelope;  // percent; empty for a rest
    TPreviewLine TunedEnvelope;
};

struct TPreview {
    std::vector<TPreviewNote> Notes;        // the selected notes in order
    std::vector<TPreviewLine> LoadedPitch;  // cents; one line per stretch of sound
    std::vector<TPreviewLine> TunedPitch;
    double StartMs = 0;  // everything drawn lies in [StartMs, EndMs]
    double EndMs = 0;
    int LowNoteNum = 60;   // lowest row to show
    int HighNoteNum = 72;  // highest row to show
};

// Builds the preview from the document as loaded and the same document after
// the passes (a copy of it, see TUtauNotes::CopyNotes). Tuned is brought into
// the state the host reads back from the written file. Both must hold the
// same notes; neither is otherwise changed.
TPreview BuildPreview(TUtauNotes& Loaded, TUtauNotes& Tuned);

// Rebuilds the selected notes' pitch-bend curves and envelopes of Notes as the
// host reads them from what Save writes: the rounded numbers, not the
// unrounded ones the passes computed.
void ReadBackAsWritten(TUtauNotes& Notes);

// The value of a polyline at TimeMs: straight between vertices, the later
// vertex's value where two share a time; false outside the line.
bool ValueAt(const TPreviewLine& Line, double TimeMs, double& Value);
// The same over several lines; false where none covers TimeMs.
bool ValueAt(const std::vector<TPreviewLine>& Lines, double TimeMs, double& Value);

// Index into Notes of the note (not a rest) whose bar covers TimeMs; -1 for none.
int NoteAt(const TPreview& Preview, double TimeMs);

// "C4" for 60, "D#4" for 63; the host's names.
std::string NoteName(int NoteNum);

}  // namespace sorvane
