#pragma once
#include <string>
#include <vector>

namespace sorvane {

// What a control of the dialog is; the view creates one native control per
// entry of its kind.
enum class TControlKind {
    Label,        // static text, drawn left-aligned in its rectangle
    Rule,         // a horizontal line across its rectangle
    CheckBox,     // caption to the right of the box
    Edit,         // one-line edit box holding an integer as text
    KeyList,      // drop-down list without free text
    PresetCombo,  // editable combo box: free text plus a drop-down list
    Button,       // push button
    PageControl,  // the tab control; its pages are the TabSheet entries
    Page,         // one tab of the page control: Caption is the tab text,
                  // Bounds the display area under the tabs
    PaintBox,     // a drawing area the view fills with the form's preview scene
    Status,       // one line of text, cut with an ellipsis where it does not fit;
                  // the whole text is also its tooltip
};

// A rectangle in client-area pixels at 96 dpi (the view scales it).
struct TBounds {
    int Left;
    int Top;
    int Width;
    int Height;
};

// The range handler an edit box runs when the focus leaves it.
enum class TRangeRule { None, Int0_200, Intm100_100, Int5_10000, Int0_1000, Intm1000_1000, Int0_100, Int5_100 };

int RangeMin(TRangeRule Rule);
int RangeMax(TRangeRule Rule);
// Value raised to the lower bound or lowered to the upper one; None keeps it.
int ClampToRange(TRangeRule Rule, int Value);

// How a control follows the window when the user makes it larger than its
// design size: the pages' settings stay where they are, the preview grows.
enum class TAnchor {
    TopLeft,      // stays
    Bottom,       // moves down with the bottom edge
    BottomRight,  // moves down and right with the bottom right corner
    BottomWide,   // moves down and grows to the right
    Fill,         // grows to the right and down
};

// Page value of a control that is visible whichever page is shown.
inline constexpr int kAllPages = -1;

// One control of the dialog: what it is (fixed when the form is built) and
// its state (changed by the form's handlers). The view reads everything here
// and decides nothing itself.
struct TControl {
    TControl(std::string Name, TControlKind Kind, std::string Caption, int Page, TBounds Bounds);

    // --- what the control is ---
    std::string Name;     // e.g. "cb_UsePitch", "tb_OnkaiLenUp", "Label12"
    TControlKind Kind;
    std::string Caption;  // UTF-8; empty for edits and lists
    int Page;             // 0 pitch, 1 envelope, kAllPages
    std::string Group;    // name of the check box that governs it; empty when none
    TBounds Bounds;
    int DropDownHeight;   // pixels of the opened list, for KeyList and PresetCombo
    TRangeRule Range;     // edits only
    int InitialFallback;  // edits only
    std::string Tooltip;  // UTF-8; empty when the control has none
    TAnchor Anchor;       // how it follows a window larger than kClientWidth x kClientHeight

    // --- state ---
    std::string Text;     // edits and combo boxes
    bool Checked;         // check boxes
    bool Enabled;
    int Fallback;         // edits: the last value the range rule accepted
    std::vector<std::string> Items;  // key list and preset combo entries
    int ItemIndex;        // selected entry, -1 for none; page control: page shown

    // Form-wide revision at the control's last change of state; the view
    // redraws the controls whose revision is newer than the one it drew.
    unsigned long Revision;
};

// Bounds of C in a client area GrowWidth x GrowHeight pixels (96 dpi)
// larger than the design size.
TBounds AnchoredBounds(const TControl& C, int GrowWidth, int GrowHeight);

}  // namespace sorvane
