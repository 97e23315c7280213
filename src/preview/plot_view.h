#pragma once
// Which stretch of time a view of the preview shows, and how the mouse
// moves it: fitted to everything, scrolled by the wheel, zoomed by
// Ctrl+wheel around the time under the mouse.
#include "preview/preview.h"

namespace sorvane {

struct TPlotView {
    double StartMs = 0;
    double EndMs = 1000;
};

// The whole preview, with a little room on both sides.
TPlotView FitAll(const TPreview& Preview);

// Moves the view by Steps (a wheel notch each; positive is later in time),
// a tenth of its width per notch, kept within the preview.
TPlotView Scrolled(const TPlotView& View, const TPreview& Preview, double Steps);

// Narrows (Steps > 0) or widens the view by a quarter per notch, keeping
// the time AnchorMs at the same place; never wider than the whole preview
// nor narrower than 50 ms.
TPlotView Zoomed(const TPlotView& View, const TPreview& Preview, double Steps, double AnchorMs);

}  // namespace sorvane
