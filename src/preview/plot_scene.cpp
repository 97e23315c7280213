/*
 * Lays out the pitch and envelope plot and describes it as a flat list of shapes, ordered from
 * back to front. BuildPlotScene divides the area into legend, roll, envelope band and time axis
 * and settles the view before it makes the painter, which derives its row height from the finished
 * roll. X, YCents and YPercent then turn milliseconds, cents and percent into pixels for the grid,
 * notes and curves. The layout and view stay in the scene, so TimeAtX can later turn a pixel back
 * into a time.
 */
#include "preview/plot_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sorvane {

namespace {

// Sizes in 96-dpi pixels; multiplied by the view's scale.
constexpr double kLegendRow = 20;  // one row of the legend; two where one does not fit
constexpr double kNoteAxisWidth = 40;
constexpr double kRightMargin = 10;
constexpr double kTimeAxisHeight = 22;
constexpr double kBandGap = 8;
constexpr double kEnvelopeShare = 0.24;  // of the height below the legend
constexpr double kEnvelopeMinHeight = 48;
constexpr double kFontSize = 11;
constexpr double kMinTickSpacing = 64;
constexpr double kLoadedWidth = 1.2;
constexpr double kTunedWidth = 2.4;
constexpr double kEnvelopeTop = 200;  // percent at the top of the band
constexpr double kMinDrawnStep = 0.3;  // pixels between vertices worth drawing

constexpr const char* kLegendTexts[] = {"読み込み時のピッチ", "調整後のピッチ", "読み込み時のエンベロープ",
                                        "調整後のエンベロープ"};

// Legend texts are kana and kanji, each about as wide as the font is high.
double CodePoints(const char* Utf8) {
    double n = 0;
    // Counts the bytes that do not continue a UTF-8 sequence, one per character: the three bytes
    // of "ピ" count as 1.
    for (const char* c = Utf8; *c != '\0'; ++c) n += (static_cast<unsigned char>(*c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// Sample line, gap, text and the room before the next entry, 96-dpi pixels.
double LegendEntryWidth(std::size_t Entry) { return 27 + kFontSize * CodePoints(kLegendTexts[Entry]) + 22; }

// The four texts have 38 characters, so the entries take 38 * 11 + 4 * 49 = 614 pixels at scale 1;
// at scale 1.5 one row needs a roll 921 wide. Layout and Legend both ask with the roll's width, so
// the room reserved fits the rows drawn.
int LegendRows(double Width, double Scale) {
    double all = 0;
    for (std::size_t i = 0; i < 4; ++i) all += LegendEntryWidth(i);
    return all * Scale <= Width ? 1 : 2;
}

bool IsBlackKey(int NoteNum) {
    // The remainder keeps the sign of a negative number, so 12 is added first: -2 becomes 10, a
    // black key.
    const int s = ((NoteNum % 12) + 12) % 12;
    return s == 1 || s == 3 || s == 6 || s == 8 || s == 10;
}

std::string Seconds(double Ms, double StepMs) {
    char text[32];
    // A view starting just before 0 makes ceil return negative zero; adding 0.0 keeps the label
    // from reading "-0.0s". Steps below a second need the decimal: 1500 ms reads "1.5s".
    std::snprintf(text, sizeof text, StepMs < 1000 ? "%.1fs" : "%.0fs", Ms / 1000 + 0.0);
    return text;
}

// Where things go in the scene; one per BuildPlotScene call.
class TPainter {
public:
    TPainter(TPlotScene& Scene, const TPreview& Preview, const TPlotView& View, double Scale)
        : S_(Scene), P_(Preview), V_(View), K_(Scale) {
        // Both end notes have a row, so 60 to 71 makes 12; at least one row is assumed, which
        // keeps the divisor above zero.
        const double rollRows = std::max(1, P_.HighNoteNum - P_.LowNoteNum + 1);
        RowHeight_ = (S_.Roll.Bottom - S_.Roll.Top) / rollRows;
    }

    // With a view of 1000 to 3000 ms and a roll from 40 to 440, 1500 ms lands at 140. Times
    // outside the view land outside the roll and are left to the clip. The view must not be empty,
    // which BuildPlotScene sees to.
    double X(double Ms) const {
        return S_.Roll.Left + (Ms - V_.StartMs) / (V_.EndMs - V_.StartMs) * (S_.Roll.Right - S_.Roll.Left);
    }
    // A note's exact pitch is the middle of its row: with 71 as the highest note, 7150 cents is
    // the roll's top edge and 7100 lies half a row below it.
    double YCents(double Cents) const { return S_.Roll.Top + (P_.HighNoteNum + 0.5 - Cents / 100) * RowHeight_; }
    double YPercent(double Percent) const {
        return S_.Envelope.Bottom - Percent / kEnvelopeTop * (S_.Envelope.Bottom - S_.Envelope.Top);
    }
    bool InView(double FromMs, double ToMs) const { return ToMs >= V_.StartMs && FromMs <= V_.EndMs; }

    void Rect(TPlotRect R, TRgb Fill, bool Stroked, TRgb Stroke, TClip Clip, const char* Role) {
        TPlotShape s;
        s.Kind = TShapeKind::Rect;
        s.Points = {{R.Left, R.Top}, {R.Right, R.Bottom}};
        s.Filled = true;
        s.Fill = Fill;
        s.Stroked = Stroked;
        s.Stroke = Stroke;
        s.StrokeWidth = K_;
        s.Clip = Clip;
        s.Role = Role;
        S_.Shapes.push_back(std::move(s));
    }
    void Frame(TPlotRect R) {
        Rect(R, kBackground, true, kOctaveLine, TClip::None, "frame");
        // Frames are drawn after the curves, so the fill that Rect sets would hide them.
        S_.Shapes.back().Filled = false;
    }
    void Line(std::vector<TPlotXY> Points, TRgb Colour, double Width, bool Dashed, TClip Clip, const char* Role) {
        // Visible returns no points for a line out of view; such a line ends here without a shape.
        if (Points.size() < 2) return;
        TPlotShape s;
        s.Points = std::move(Points);
        s.Stroke = Colour;
        s.StrokeWidth = Width * K_;
        s.Dashed = Dashed;
        s.Clip = Clip;
        s.Role = Role;
        S_.Shapes.push_back(std::move(s));
    }
    void Text(double X0, double Y0, std::string Text, TTextAnchor Anchor, TRgb Colour, TClip Clip, const char* Role) {
        TPlotShape s;
        s.Kind = TShapeKind::Text;
        s.Points = {{X0, Y0}};
        s.Text = std::move(Text);
        s.FontSize = kFontSize * K_;
        s.Anchor = Anchor;
        s.Stroke = Colour;
        s.Clip = Clip;
        s.Role = Role;
        S_.Shapes.push_back(std::move(s));
    }

    void Rows();
    void TimeGrid();
    void EnvelopeBand();
    void Notes();
    void Pitch(const std::vector<TPreviewLine>& Lines, TRgb Colour, double Width, const char* Role);
    void Envelopes(bool Tuned);
    void Legend();

private:
    // The part of a time-ordered line that the view shows, one vertex beyond
    // each edge, without vertices too close to matter.
    std::vector<TPlotXY> Visible(const TPreviewLine& Line, double (TPainter::*Y)(double) const) const;

    // References into BuildPlotScene's scene and arguments: the painter must not outlive that
    // call.
    TPlotScene& S_;
    const TPreview& P_;
    const TPlotView& V_;
    double K_;
    double RowHeight_;
};

void TPainter::Rows() {
    const TPlotRect& r = S_.Roll;
    // Where rows are too low to name all notes, only the Cs keep their label.
    const bool nameEvery = RowHeight_ >= kFontSize * K_ + 1;
    for (int n = P_.LowNoteNum; n <= P_.HighNoteNum; ++n) {
        const double top = YCents((n + 0.5) * 100);
        const double bottom = YCents((n - 0.5) * 100);
        if (IsBlackKey(n)) Rect({r.Left, top, r.Right, bottom}, kBlackKeyRow, false, kBlackKeyRow, TClip::Roll, "grid");
        const bool c = ((n % 12) + 12) % 12 == 0;
        Line({{r.Left, bottom}, {r.Right, bottom}}, c ? kOctaveLine : kGridLine, c ? 1.2 : 0.8, false, TClip::Roll,
             "grid");
        if (nameEvery || c)
            Text(r.Left - 4 * K_, (top + bottom) / 2 + kFontSize * K_ * 0.35, NoteName(n), TTextAnchor::End, kAxisText,
                 TClip::None, "axis");
    }
}

void TPainter::TimeGrid() {
    const double width = S_.Roll.Right - S_.Roll.Left;
    const double span = V_.EndMs - V_.StartMs;
    double step = 100;
    // Takes the first step whose ticks are at least 64 scaled pixels apart: for 10 s across 800
    // pixels at scale 1, 500 ms gives 40 and 1000 ms gives 80, so the step is a second. When none
    // is wide enough, the last one stays.
    for (double s : {100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0, 30000.0, 60000.0, 120000.0,
                     300000.0, 600000.0}) {
        step = s;
        if (s / span * width >= kMinTickSpacing * K_) break;
    }
    // Ticks are multiples of the step, not offsets from the view's start, so they keep round times
    // while the view moves: from 1234 ms with a step of 500 the first is 1500.
    for (double t = std::ceil(V_.StartMs / step) * step; t <= V_.EndMs; t += step) {
        const double x = X(t);
        Line({{x, S_.Roll.Top}, {x, S_.Roll.Bottom}}, kGridLine, 0.8, false, TClip::Roll, "grid");
        Line({{x, S_.Envelope.Top}, {x, S_.Envelope.Bottom}}, kGridLine, 0.8, false, TClip::Envelope, "grid");
        Text(x, S_.Envelope.Bottom + kFontSize * K_ + 4 * K_, Seconds(t, step), TTextAnchor::Middle, kAxisText,
             TClip::None, "axis");
    }
}

void TPainter::EnvelopeBand() {
    const TPlotRect& e = S_.Envelope;
    for (double percent : {0.0, 100.0, 200.0}) {
        const double y = YPercent(percent);
        Line({{e.Left, y}, {e.Right, y}}, percent == 100 ? kOctaveLine : kGridLine, 0.8, false, TClip::None, "grid");
        Text(e.Left - 4 * K_, y + kFontSize * K_ * 0.35, std::to_string(static_cast<int>(percent)) + "%",
             TTextAnchor::End, kAxisText, TClip::None, "axis");
    }
}

void TPainter::Notes() {
    // The bar fills 80 percent of its row but is at least 3 scaled pixels high, so notes stay
    // visible over a wide range.
    const double barHalf = std::max(1.5 * K_, RowHeight_ * 0.4);
    for (const TPreviewNote& n : P_.Notes) {
        if (n.Rest || !InView(n.StartMs, n.EndMs)) continue;
        const double y = YCents(n.NoteNum * 100.0);
        const double left = X(n.StartMs);
        const double right = X(n.EndMs);
        Rect({left, y - barHalf, right, y + barHalf}, kNoteFill, true, kNoteEdge, TClip::Roll, "note");
        // A bar narrower than about one kana gets no lyric.
        if (right - left >= kFontSize * K_) {
            // Inside a bar tall enough for it, else just above the bar.
            const double baseline =
                barHalf * 2 >= kFontSize * K_ ? y + kFontSize * K_ * 0.35 : y - barHalf - 2 * K_;
            Text(left + 3 * K_, baseline, n.Lyric, TTextAnchor::Start, kLyricText, TClip::Roll, "lyric");
        }
    }
}

std::vector<TPlotXY> TPainter::Visible(const TPreviewLine& Line, double (TPainter::*Y)(double) const) const {
    std::vector<TPlotXY> points;
    if (Line.empty() || !InView(Line.front().TimeMs, Line.back().TimeMs)) return points;
    // Both searches need the times in ascending order. For vertices at 0, 10, 20 and 30 ms and a
    // view of 12 to 18, both find 20; widening then takes in 10 and 20, so the segment crossing
    // the view is drawn although neither of its ends lies inside.
    auto first = std::lower_bound(Line.begin(), Line.end(), V_.StartMs,
                                  [](const TPreviewPoint& p, double t) { return p.TimeMs < t; });
    auto last = std::upper_bound(Line.begin(), Line.end(), V_.EndMs,
                                 [](double t, const TPreviewPoint& p) { return t < p.TimeMs; });
    if (first != Line.begin()) --first;
    if (last != Line.end()) ++last;
    for (auto it = first; it != last; ++it) {
        const TPlotXY xy{X(it->TimeMs), (this->*Y)(it->Value)};
        // The distance is measured from the last vertex kept, so small steps add up and a slow
        // drift is not lost. The final vertex is kept however close it is, so the line ends where
        // it should.
        const bool end = it + 1 == last;
        if (!points.empty() && !end && std::fabs(xy.X - points.back().X) < kMinDrawnStep &&
            std::fabs(xy.Y - points.back().Y) < kMinDrawnStep)
            continue;
        points.push_back(xy);
    }
    return points;
}

void TPainter::Pitch(const std::vector<TPreviewLine>& Lines, TRgb Colour, double Width, const char* Role) {
    for (const TPreviewLine& l : Lines) Line(Visible(l, &TPainter::YCents), Colour, Width, false, TClip::Roll, Role);
}

void TPainter::Envelopes(bool Tuned) {
    for (const TPreviewNote& n : P_.Notes) {
        const TPreviewLine& l = Tuned ? n.TunedEnvelope : n.LoadedEnvelope;
        if (l.empty()) continue;
        // The extent is found by a scan because envelope points are not assumed to be in time
        // order; for the same reason they are drawn whole, without the search in Visible.
        double from = l.front().TimeMs, to = l.front().TimeMs;
        for (const TPreviewPoint& p : l) {
            from = std::min(from, p.TimeMs);
            to = std::max(to, p.TimeMs);
        }
        if (!InView(from, to)) continue;
        std::vector<TPlotXY> points;
        for (const TPreviewPoint& p : l) points.push_back({X(p.TimeMs), YPercent(p.Value)});
        Line(std::move(points), Tuned ? kTunedColour : kLoadedColour, Tuned ? 1.6 : kLoadedWidth, !Tuned,
             TClip::Envelope, Tuned ? "tuned-envelope" : "loaded-envelope");
    }
}

void TPainter::Legend() {
    struct TEntry {
        TRgb Colour;
        double Width;
        bool Dashed;
    };
    // Colours, widths and dashes repeat what BuildPlotScene passes to Pitch and what Envelopes
    // chooses; a change there has to be made here too.
    const TEntry entries[] = {{kLoadedColour, kLoadedWidth, false},
                              {kTunedColour, kTunedWidth, false},
                              {kLoadedColour, kLoadedWidth, true},
                              {kTunedColour, 1.6, false}};
    const bool twoRows = LegendRows(S_.Roll.Right - S_.Roll.Left, K_) == 2;
    double x = S_.Roll.Left;
    // The 4 is half of the 8 pixels that the layout adds to the rows, which centres them: at scale
    // 1 a single row lies at 14 of 28, two rows at 14 and 34 of 48.
    double y = kLegendRow * K_ / 2 + 4 * K_;
    for (std::size_t i = 0; i < 4; ++i) {
        if (twoRows && i == 2) {  // the envelopes on a row of their own
            x = S_.Roll.Left;
            y += kLegendRow * K_;
        }
        Line({{x, y}, {x + 22 * K_, y}}, entries[i].Colour, entries[i].Width, entries[i].Dashed, TClip::None, "legend");
        Text(x + 27 * K_, y + kFontSize * K_ * 0.35, kLegendTexts[i], TTextAnchor::Start, kAxisText, TClip::None,
             "legend");
        x += LegendEntryWidth(i) * K_;
    }
}

}  // namespace

TPlotScene BuildPlotScene(const TPreview& Preview, const TPlotView& View, double Width, double Height, double Scale) {
    TPlotScene scene;
    scene.Width = Width;
    scene.Height = Height;
    const double k = Scale;
    const double left = kNoteAxisWidth * k;
    // The lower bounds here and below keep the areas from turning inside out in a tiny window: a
    // width of 30 at scale 1 gives a roll from 40 to 41.
    const double right = std::max(left + 1, Width - kRightMargin * k);
    const double top = (LegendRows(right - left, k) * kLegendRow + 8) * k;
    const double bottom = std::max(top + 2, Height - kTimeAxisHeight * k);
    // At height 400, scale 1 and one legend row, top is 28 and bottom 378; 24 percent of 350 is
    // 84, so the roll ends at 286 and the envelope band starts at 294.
    const double envelope = std::max(kEnvelopeMinHeight * k, (bottom - top) * kEnvelopeShare);
    const double rollBottom = std::max(top + 1, bottom - envelope - kBandGap * k);
    scene.Roll = {left, top, right, rollBottom};
    scene.Envelope = {left, std::min(bottom - 1, rollBottom + kBandGap * k), right, bottom};

    TPlotView& view = scene.View;
    view = View;
    // Written as a negation so that an end that is NaN is caught along with an empty or reversed
    // view. The correction is made in the scene's copy, which the painter and TimeAtX both read.
    if (!(view.EndMs > view.StartMs)) view.EndMs = view.StartMs + 1;
    scene.LowNoteNum = Preview.LowNoteNum;
    scene.HighNoteNum = Preview.HighNoteNum;
    TPainter paint(scene, Preview, view, k);
    // The order of the calls is the order of the layers: grid below notes, notes below pitch
    // lines, and the tuned curves above the loaded ones they are compared with.
    paint.Rect({0, 0, Width, Height}, kBackground, false, kBackground, TClip::None, "background");
    paint.Rows();
    paint.TimeGrid();
    paint.EnvelopeBand();
    paint.Notes();
    paint.Pitch(Preview.LoadedPitch, kLoadedColour, kLoadedWidth, "loaded-pitch");
    paint.Pitch(Preview.TunedPitch, kTunedColour, kTunedWidth, "tuned-pitch");
    paint.Envelopes(false);
    paint.Envelopes(true);
    paint.Frame(scene.Roll);
    paint.Frame(scene.Envelope);
    paint.Legend();
    return scene;
}

// The inverse of the painter's X: in a roll from 40 to 440 showing 1000 to 3000 ms, 140 gives
// 1500. An X beside the roll is not clamped and gives a time outside the view.
double TimeAtX(const TPlotScene& Scene, double X) {
    const double width = Scene.Roll.Right - Scene.Roll.Left;
    const TPlotView& v = Scene.View;
    if (!(width > 0)) return v.StartMs;
    return v.StartMs + (X - Scene.Roll.Left) / width * (v.EndMs - v.StartMs);
}

}  // namespace sorvane
