#include "preview/plot_view.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

constexpr double kFitMargin = 0.02;   // of the whole width, on each side
constexpr double kScrollStep = 0.1;   // of the view's width per wheel notch
constexpr double kZoomStep = 0.75;    // width factor per wheel notch
constexpr double kNarrowestMs = 50;

// Keeps the view's width and moves it inside the whole preview.
TPlotView Within(double StartMs, double WidthMs, const TPlotView& All) {
    const double widest = All.EndMs - All.StartMs;
    WidthMs = std::min(WidthMs, widest);
    StartMs = std::clamp(StartMs, All.StartMs, All.EndMs - WidthMs);
    return {StartMs, StartMs + WidthMs};
}

}  // namespace

TPlotView FitAll(const TPreview& Preview) {
    const double width = std::max(Preview.EndMs - Preview.StartMs, kNarrowestMs);
    return {Preview.StartMs - width * kFitMargin, Preview.StartMs + width * (1 + kFitMargin)};
}

TPlotView Scrolled(const TPlotView& View, const TPreview& Preview, double Steps) {
    const double width = View.EndMs - View.StartMs;
    return Within(View.StartMs + width * kScrollStep * Steps, width, FitAll(Preview));
}

TPlotView Zoomed(const TPlotView& View, const TPreview& Preview, double Steps, double AnchorMs) {
    const TPlotView all = FitAll(Preview);
    const double width = View.EndMs - View.StartMs;
    const double widest = all.EndMs - all.StartMs;
    const double next = std::clamp(width * std::pow(kZoomStep, Steps), std::min(kNarrowestMs, widest), widest);
    const double anchor = std::clamp(AnchorMs, View.StartMs, View.EndMs);
    return Within(anchor - (anchor - View.StartMs) * next / width, next, all);
}

}  // namespace sorvane
