/*
 * Holds the bounds of the edit boxes, the starting state of a control and the geometry of an
 * enlarged window. ClampToRange takes both limits from RangeMin and RangeMax, so a new rule needs
 * a case in each. AnchoredBounds leaves the control as it is and returns a moved or stretched
 * copy.
 */
#include "app/control.h"

#include <utility>

namespace sorvane {

int RangeMin(TRangeRule Rule) {
    switch (Rule) {
        case TRangeRule::Int0_200:
        case TRangeRule::Int0_1000:
        case TRangeRule::Int0_100: return 0;
        case TRangeRule::Intm100_100: return -100;
        case TRangeRule::Intm1000_1000: return -1000;
        case TRangeRule::Int5_10000:
        case TRangeRule::Int5_100: return 5;
        case TRangeRule::None: break;
    }
    return 0;
}

int RangeMax(TRangeRule Rule) {
    switch (Rule) {
        case TRangeRule::Int0_200: return 200;
        case TRangeRule::Intm100_100:
        case TRangeRule::Int0_100:
        case TRangeRule::Int5_100: return 100;
        // The handler's name says ten thousand; the boxes take up to one hundred thousand.
        case TRangeRule::Int5_10000: return 100000;
        case TRangeRule::Int0_1000:
        case TRangeRule::Intm1000_1000: return 1000;
        case TRangeRule::None: break;
    }
    return 0;
}

int ClampToRange(TRangeRule Rule, int Value) {
    // None has to leave first: both bounds are 0 for it, so the comparisons would turn every
    // number into 0. With Int5_100, 3 becomes 5 and 250 becomes 100.
    if (Rule == TRangeRule::None) return Value;
    if (Value < RangeMin(Rule)) return RangeMin(Rule);
    if (Value > RangeMax(Rule)) return RangeMax(Rule);
    return Value;
}

// A check box starts checked, so setting it to true at first counts as no change.
TControl::TControl(std::string Name_, TControlKind Kind_, std::string Caption_, int Page_, TBounds Bounds_)
    : Name(std::move(Name_)),
      Kind(Kind_),
      Caption(std::move(Caption_)),
      Page(Page_),
      Group(),
      Bounds(Bounds_),
      DropDownHeight(0),
      Range(TRangeRule::None),
      InitialFallback(0),
      Tooltip(),
      Anchor(TAnchor::TopLeft),
      Text(),
      Checked(Kind_ == TControlKind::CheckBox),
      Enabled(true),
      Fallback(0),
      Items(),
      ItemIndex(-1),
      Revision(0) {}

TBounds AnchoredBounds(const TControl& C, int GrowWidth, int GrowHeight) {
    // Starts from the design rectangle, so GrowWidth and GrowHeight are totals, not steps since
    // the last resize.
    TBounds b = C.Bounds;
    switch (C.Anchor) {
        case TAnchor::TopLeft: break;
        case TAnchor::Bottom: b.Top += GrowHeight; break;
        case TAnchor::BottomRight:
            b.Left += GrowWidth;
            b.Top += GrowHeight;
            break;
        case TAnchor::BottomWide:
            b.Top += GrowHeight;
            b.Width += GrowWidth;
            break;
        case TAnchor::Fill:
            b.Width += GrowWidth;
            b.Height += GrowHeight;
            break;
    }
    return b;
}

}  // namespace sorvane
