/*
 * Turns two parallel note lists into plain numbers that a view can draw, and answers lookups on
 * the result. BuildPreview first has ReadBackAsWritten rework the tuned notes, then pairs the
 * lists by index, takes the pitch lines of both, and last fits the time and pitch span around what
 * was collected. ValueAt, NoteAt and NoteName work on the finished numbers alone and need no note
 * objects.
 */
#include "preview/preview.h"

#include <algorithm>
#include <cmath>

#include "document/notes.h"
#include "preview/pitch_line.h"

namespace sorvane {

namespace {

constexpr int kLowestRow = 0;
constexpr int kHighestRow = 127;
constexpr int kRowMargin = 1;               // semitones above and below what is drawn
constexpr double kEmptySpanMs = 1000;       // what an empty selection shows
constexpr const char* kSemitoneNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Points in time order; point 5 only when the note has one.
TPreviewLine EnvelopeLine(TUtauNote& Note) {
    TPreviewLine line;
    // Envelope times count from the start of the sound, which lies the pre-utterance before the
    // note-on: with StartMs 500 and a pre-utterance of 80, a point at Time 10 lands at 430.
    const double soundStart = Note.StartMs - Note.GetPreUtterance();
    // Index order is not time order: point 5 belongs between 2 and 3.
    for (int k : {0, 1, 2, 5, 3, 4, 6}) {
        const TEnvPoint& p = Note.Envelope[static_cast<std::size_t>(k)];
        if (k == 5 && !p.Used) continue;
        line.push_back({soundStart + p.Time, static_cast<double>(p.Volume)});
    }
    return line;
}

// Only the tuned envelope comes from Tuned; the bar, row and lyric are those of the loaded note.
TPreviewNote PreviewNote(TUtauNote& Loaded, TUtauNote& Tuned) {
    TPreviewNote n;
    n.Section = Loaded.SectionName();
    n.Lyric = std::string(Loaded.Lyric);
    n.NoteNum = Loaded.NoteNum;
    n.StartMs = Loaded.StartMs;
    n.EndMs = Loaded.StartMs + Loaded.TickToMs(Loaded.Length);
    n.Rest = IsRestLyric(Loaded.Lyric);
    if (!n.Rest) {
        n.LoadedEnvelope = EnvelopeLine(Loaded);
        n.TunedEnvelope = EnvelopeLine(Tuned);
    }
    return n;
}

// The time and pitch span of everything drawn.
void FitExtent(TPreview& P) {
    // The inverted infinities let the first finite value set both ends; if none comes they stay
    // infinite, which the tests below look for.
    double start = INFINITY, end = -INFINITY, low = INFINITY, high = -INFINITY;
    auto time = [&](double t) {
        if (!std::isfinite(t)) return;
        start = std::min(start, t);
        end = std::max(end, t);
    };
    auto cents = [&](double c) {
        if (!std::isfinite(c)) return;
        low = std::min(low, c);
        high = std::max(high, c);
    };
    for (const TPreviewNote& n : P.Notes) {
        time(n.StartMs);
        time(n.EndMs);
        if (!n.Rest) cents(n.NoteNum * 100.0);
        for (const TPreviewLine* l : {&n.LoadedEnvelope, &n.TunedEnvelope})
            for (const TPreviewPoint& p : *l) time(p.TimeMs);
    }
    for (const std::vector<TPreviewLine>* lines : {&P.LoadedPitch, &P.TunedPitch})
        for (const TPreviewLine& l : *lines)
            for (const TPreviewPoint& p : l) {
                time(p.TimeMs);
                cents(p.Value);
            }
    P.StartMs = std::isfinite(start) ? start : 0;
    // Also widens a span of no length, so that the picture has some time to show.
    P.EndMs = std::isfinite(end) && end > P.StartMs ? end : P.StartMs + kEmptySpanMs;
    // Without a finite pitch the default rows stay. Pitches from 5990 to 6410 cents give rows 58
    // to 66: floor 59 less 1, ceiling 65 plus 1.
    if (std::isfinite(low)) {
        const double lowRow = std::floor(low / 100) - kRowMargin;
        const double highRow = std::ceil(high / 100) + kRowMargin;
        P.LowNoteNum = static_cast<int>(std::clamp<double>(lowRow, kLowestRow, kHighestRow));
        P.HighNoteNum = static_cast<int>(std::clamp<double>(highRow, kLowestRow, kHighestRow));
    }
}

}  // namespace

TPreview BuildPreview(TUtauNotes& Loaded, TUtauNotes& Tuned) {
    // Has to run before anything is taken from Tuned, or the envelopes and pitch lines would show
    // unrounded values.
    ReadBackAsWritten(Tuned);
    TPreview p;
    const int count = std::min(Loaded.Count, Tuned.Count);
    p.Notes.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 1; i <= count; ++i) {
        TUtauNote* loaded = Loaded.GetNote(i);
        TUtauNote* tuned = Tuned.GetNote(i);
        if (loaded != nullptr && tuned != nullptr) p.Notes.push_back(PreviewNote(*loaded, *tuned));
    }
    p.LoadedPitch = PitchLines(Loaded);
    p.TunedPitch = PitchLines(Tuned);
    FitExtent(p);
    return p;
}

bool ValueAt(const TPreviewLine& Line, double TimeMs, double& Value) {
    if (Line.empty() || TimeMs < Line.front().TimeMs || TimeMs > Line.back().TimeMs) return false;
    // The first vertex later than TimeMs; the one before it is at or before.
    const auto after = std::upper_bound(Line.begin(), Line.end(), TimeMs,
                                        [](double t, const TPreviewPoint& p) { return t < p.TimeMs; });
    // TimeMs is not before the first vertex, so there is one before after. Of two vertices sharing
    // a time, upper_bound passes both and this is the later.
    const TPreviewPoint& a = *(after - 1);
    if (after == Line.end() || a.TimeMs == TimeMs) {
        Value = a.Value;
        return true;
    }
    const TPreviewPoint& b = *after;
    // b lies strictly later than a, so the divisor is positive. Between (100, 6000) and (200,
    // 6100), time 150 gives 6050.
    Value = a.Value + (b.Value - a.Value) * (TimeMs - a.TimeMs) / (b.TimeMs - a.TimeMs);
    return true;
}

bool ValueAt(const std::vector<TPreviewLine>& Lines, double TimeMs, double& Value) {
    // Searched from the back, so the later line wins where two overlap.
    for (auto it = Lines.rbegin(); it != Lines.rend(); ++it)
        if (ValueAt(*it, TimeMs, Value)) return true;
    return false;
}

int NoteAt(const TPreview& Preview, double TimeMs) {
    for (std::size_t i = 0; i < Preview.Notes.size(); ++i) {
        const TPreviewNote& n = Preview.Notes[i];
        // The end is exclusive: where one bar ends and the next starts, the time belongs to the
        // next.
        if (!n.Rest && TimeMs >= n.StartMs && TimeMs < n.EndMs) return static_cast<int>(i);
    }
    return -1;
}

std::string NoteName(int NoteNum) {
    // The remainder of a negative number is negative in C++; adding 12 brings it back to 0..11.
    const int semitone = ((NoteNum % 12) + 12) % 12;
    // Taking the semitone off first makes the division exact: 63 gives 60 / 12 - 1 = 4, and -1
    // gives -12 / 12 - 1 = -2.
    const int octave = (NoteNum - semitone) / 12 - 1;
    return std::string(kSemitoneNames[semitone]) + std::to_string(octave);
}

}  // namespace sorvane
