// How the wheel moves and zooms the preview, and where a pixel lies in time.
#include <gtest/gtest.h>

#include "preview/plot_scene.h"
#include "preview/plot_view.h"

namespace sorvane {
namespace {

TPreview TenSeconds() {
    TPreview p;
    p.StartMs = 0;
    p.EndMs = 10000;
    return p;
}

TEST(PlotView, FitsScrollsAndZoomsWithinTheSelection) {
    const TPreview p = TenSeconds();
    // The full view reaches 200 ms past each end of the ten seconds, which makes it 10400 ms wide.
    const TPlotView all = FitAll(p);
    EXPECT_DOUBLE_EQ(all.StartMs, -200);
    EXPECT_DOUBLE_EQ(all.EndMs, 10200);

    EXPECT_DOUBLE_EQ(Scrolled(all, p, 3).StartMs, all.StartMs) << "the whole cannot scroll";
    // One step in keeps three quarters of the width: 10400 becomes 7800. The time 5000 lay 5200
    // from the left edge and now lies 3900 from it, so the view runs from 1100 to 8900.
    const TPlotView in = Zoomed(all, p, 1, 5000);
    EXPECT_DOUBLE_EQ(in.EndMs - in.StartMs, 10400 * 0.75);
    EXPECT_DOUBLE_EQ(in.StartMs, 5000 - 5200 * 0.75) << "the time under the mouse stays put";

    // One step moves the view by a tenth of its width, 780 of 7800, so the start goes from 1100 to
    // 1880.
    const TPlotView later = Scrolled(in, p, 1);
    EXPECT_DOUBLE_EQ(later.StartMs, in.StartMs + 780);
    EXPECT_DOUBLE_EQ(later.EndMs - later.StartMs, in.EndMs - in.StartMs);
    EXPECT_DOUBLE_EQ(Scrolled(in, p, 100).EndMs, all.EndMs) << "stops at the end";
    EXPECT_DOUBLE_EQ(Scrolled(in, p, -100).StartMs, all.StartMs) << "stops at the start";

    EXPECT_DOUBLE_EQ(Zoomed(in, p, -10, 0).StartMs, all.StartMs) << "never wider than the whole";
    EXPECT_DOUBLE_EQ(Zoomed(in, p, -10, 0).EndMs, all.EndMs);
    // A hundred steps would shrink the view to almost nothing; the lower limit holds it at 50 ms.
    const TPlotView narrow = Zoomed(all, p, 100, 3000);
    EXPECT_DOUBLE_EQ(narrow.EndMs - narrow.StartMs, 50) << "never narrower than 50 ms";
}

TEST(PlotView, PixelsOfTheRollMapToTheView) {
    const TPreview p = TenSeconds();
    // The view of 1000 to 3000 spans the roll from edge to edge, so the middle pixel must be 2000.
    const TPlotScene scene = BuildPlotScene(p, {1000, 3000}, 800, 400, 1.5);
    EXPECT_DOUBLE_EQ(TimeAtX(scene, scene.Roll.Left), 1000);
    EXPECT_DOUBLE_EQ(TimeAtX(scene, scene.Roll.Right), 3000);
    EXPECT_DOUBLE_EQ(TimeAtX(scene, (scene.Roll.Left + scene.Roll.Right) / 2), 2000);
    EXPECT_LT(scene.Roll.Bottom, scene.Envelope.Top) << "the envelopes lie below the roll";
    EXPECT_LE(scene.Envelope.Bottom, 400);
}

}  // namespace
}  // namespace sorvane
