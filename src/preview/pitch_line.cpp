/*
 * Turns the notes' pitch-bend points into vertices in cents and joins adjoining notes into
 * continuous lines. PitchLines collects the spans of the notes that are not rests, cuts a span
 * where the next one starts, and has AppendNotePitch fill that stretch segment by segment.
 * Segments are clipped to the stretch, and Push drops the repeated vertex where two of them meet.
 * Point times that run backwards are raised to the latest so far, in PitchSpan and AppendNotePitch
 * alike, so span and curve agree.
 */
#include "preview/pitch_line.h"

#include <algorithm>
#include <cmath>

#include "document/notes.h"

namespace sorvane {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSampleMs = 5.0;     // spacing of the vertices on a curved segment
constexpr int kMaxSamples = 64;       // per segment, so a damaged file stays cheap
constexpr double kSameTimeMs = 1e-6;  // one note ending where the next begins

void Push(TPreviewLine& Line, double TimeMs, double Value) {
    if (!Line.empty() && Line.back().TimeMs == TimeMs && Line.back().Value == Value) return;
    Line.push_back({TimeMs, Value});
}

// One segment from (T0, Y0) to (T1, Y1), only the part within [From, To].
void AppendSegment(TPreviewLine& Line, char Shape, double T0, double Y0, double T1, double Y1, double From,
                   double To) {
    const double a = std::max(T0, From);
    const double b = std::min(T1, To);
    // Equal ends pass, so a jump that lies exactly on the edge of the stretch is still drawn.
    if (a > b) return;
    if (T1 <= T0) {  // no width: the pitch jumps
        Push(Line, T0, Y0);
        Push(Line, T0, Y1);
        return;
    }
    auto at = [&](double t) { return SegmentPitch(Shape, Y0, Y1, (t - T0) / (T1 - T0)); };
    Push(Line, a, at(a));
    const bool straight = Shape == 'L' || Y0 == Y1;
    if (!straight) {
        // A 52 ms segment gives 2 * ceil(5.2) = 12 steps; 700 ms would give 140 and is held to 64.
        // The limit is applied before the cast, so a huge width cannot overflow the int. Steps
        // divide the whole segment, so clipping does not shift its vertices.
        const double steps = std::min<double>(kMaxSamples, 2 * std::ceil((T1 - T0) / (2 * kSampleMs)));
        const int n = std::max(2, static_cast<int>(steps));
        for (int i = 1; i < n; ++i) {
            const double u = static_cast<double>(i) / n;
            const double t = T0 + (T1 - T0) * u;
            if (t > a && t < b) Push(Line, t, SegmentPitch(Shape, Y0, Y1, u));
        }
    }
    Push(Line, b, at(b));
}

double NoteEnd(TUtauNote& Note) { return Note.StartMs + Note.TickToMs(Note.Length); }

}  // namespace

double SegmentPitch(char Shape, double Y0, double Y1, double U) {
    // For a rise of 100 cents, U = 0.5 gives 50 for L, about 71 for R, about 29 for J and 50 for
    // the default.
    const double d = Y1 - Y0;
    switch (Shape) {
        case 'L': return Y0 + d * U;
        case 'R': return Y0 + d * std::sin(kPi * U / 2);
        case 'J': return Y0 + d * (1 - std::cos(kPi * U / 2));
        default: return Y0 + d * (1 - std::cos(kPi * U)) / 2;
    }
}

TPitchSpan PitchSpan(TUtauNote& Note) {
    TPitchSpan span{Note.StartMs, NoteEnd(Note)};
    double last = -INFINITY;  // points that go back in time count as at the one before
    for (const TPortaPoint& p : Note.Portamento.Points) {
        // Points at 10, 30 and 20 ms count as 10, 30 and 30.
        last = std::max(last, Note.StartMs + p.Time);
        span.FromMs = std::min(span.FromMs, last);
        span.ToMs = std::max(span.ToMs, last);
    }
    return span;
}

void AppendNotePitch(TUtauNote& Note, double FromMs, double ToMs, TPreviewLine& Line) {
    const double base = Note.NoteNum * 100.0;
    const double on = Note.StartMs;
    const double end = NoteEnd(Note);
    const auto& points = Note.Portamento.Points;
    if (points.empty()) {
        AppendSegment(Line, 'L', on, base, end, base, FromMs, ToMs);
        return;
    }
    double t0 = on + points[0].Time;
    double y0 = base + points[0].Pitch;
    if (t0 > on) AppendSegment(Line, 'L', on, y0, t0, y0, FromMs, ToMs);
    for (std::size_t k = 1; k < points.size(); ++k) {
        const double t1 = std::max(t0, on + points[k].Time);
        const double y1 = base + points[k].Pitch;
        AppendSegment(Line, points[k].Shape, t0, y0, t1, y1, FromMs, ToMs);
        t0 = t1;
        y0 = y1;
    }
    if (t0 < end) AppendSegment(Line, 'L', t0, y0, end, y0, FromMs, ToMs);
}

std::vector<TPreviewLine> PitchLines(TUtauNotes& Notes) {
    std::vector<TUtauNote*> sung;
    std::vector<TPitchSpan> spans;
    for (int i = 1; i <= Notes.Count; ++i) {
        TUtauNote* n = Notes.GetNote(i);
        if (n == nullptr || IsRestLyric(n->Lyric)) continue;
        sung.push_back(n);
        spans.push_back(PitchSpan(*n));
    }
    std::vector<TPreviewLine> lines;
    double drawnTo = -INFINITY;
    for (std::size_t k = 0; k < sung.size(); ++k) {
        const double from = spans[k].FromMs;
        double to = spans[k].ToMs;
        // With spans of 0 to 500 and 480 to 900 ms, the first note is drawn to 480 and the second
        // goes on from there in the same line.
        if (k + 1 < sung.size()) to = std::min(to, spans[k + 1].FromMs);
        if (to <= from) continue;  // the next note's curve begins before this one's
        // A gap starts a new line; without one, a difference in pitch at the seam shows as a
        // vertical step.
        if (lines.empty() || std::fabs(from - drawnTo) > kSameTimeMs) lines.emplace_back();
        AppendNotePitch(*sung[k], from, to, lines.back());
        drawnTo = to;
    }
    return lines;
}

}  // namespace sorvane
