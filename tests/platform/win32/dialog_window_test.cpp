// The real window: what it shows and how it passes the user's actions on.
#include <algorithm>

#include "app/form_layout.h"
#include "dialog_fixture.h"
#include "support/dialog_cases.h"
#include "support/dialog_scenarios.h"
#include "platform/win32/dialog_font.h"
#include "platform/win32/native_control.h"
#include "platform/win32/wide_string.h"
#include "window_capture.h"

namespace sorvane::testing {
namespace {

TEST_F(DialogTest, OpensAtItsDesignSizeCentredWithTheCaption) {
    OpenDialog();
    HWND window = Window->Handle();
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    EXPECT_STREQ(L"Sorvane ver1.11", caption);
    // The program's own icon in the caption and the task bar.
    const HICON own = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    ASSERT_NE(nullptr, own) << "the test carries the program's resources";
    // LR_SHARED makes LoadImageW return the same handle for the same resource and size, so
    // comparing handles is enough to show that the caption has this icon. A shared icon is not
    // destroyed by the one who loads it, so the test leaves it alone.
    EXPECT_EQ(own, reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0)));
    EXPECT_NE(0, SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    // The client size below is in unscaled design pixels and holds only at 96 dpi, so another
    // screen setting stops the test here instead of failing on the numbers.
    ASSERT_EQ(96u, Window->Dpi()) << "the screen under test runs at 96 dpi";
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(406, client.right);
    EXPECT_EQ(553, client.bottom);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME) << "the preview grows with the window";
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);

    RECT frame{};
    GetWindowRect(window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    // The middles are compared within the work area, which leaves out the task bar. One pixel
    // either way is allowed because halving an odd sum drops the remainder.
    EXPECT_NEAR((monitor.rcWork.left + monitor.rcWork.right) / 2, (frame.left + frame.right) / 2, 1);
    EXPECT_NEAR((monitor.rcWork.top + monitor.rcWork.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
}

// Goes through the form's own list, so a control added to the form is checked without a change
// here. Positions are compared as they stand, without scaling, which suits a window still at 96
// dpi.
TEST_F(DialogTest, EveryEntryOfTheFormIsARealControlAtItsPlace) {
    OpenDialog();
    HWND window = Window->Handle();
    for (const TControl& c : Form->Controls()) {
        HWND native = Window->ControlWindow(c.Name);
        // A page exists only in the form and has no window of its own, so there is nothing further
        // to compare for it.
        if (c.Kind == TControlKind::Page) {
            EXPECT_EQ(nullptr, native) << c.Name;
            continue;
        }
        ASSERT_NE(nullptr, native) << c.Name;
        if (c.Kind == TControlKind::Label || c.Kind == TControlKind::CheckBox ||
            c.Kind == TControlKind::Button) {
            EXPECT_EQ(c.Caption, WindowText(native)) << c.Name;
        }
        RECT r{};
        GetWindowRect(native, &r);
        // GetWindowRect answers in screen coordinates. A RECT is laid out as two POINTs, so
        // mapping 2 points moves both corners into the dialog's client area, where the form's
        // bounds are counted.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(c.Bounds.Left, r.left) << c.Name;
        EXPECT_EQ(c.Bounds.Top, r.top) << c.Name;
        // Captions may need more room than the layout's estimate, never less.
        if (c.Kind == TControlKind::Label || c.Kind == TControlKind::CheckBox) {
            EXPECT_LE(c.Bounds.Width, r.right - r.left) << c.Name;
        } else {
            EXPECT_EQ(c.Bounds.Width, r.right - r.left) << c.Name;
        }
        // Combo boxes are left out because Windows sets the height of the closed box from its
        // font, whatever height the layout asks for.
        if (c.Kind != TControlKind::KeyList && c.Kind != TControlKind::PresetCombo) {
            EXPECT_EQ(c.Bounds.Height, r.bottom - r.top) << c.Name;
        }
    }
    ExpectViewMatchesForm();
}

// Window rectangles of the controls shown on a page, in dialog coordinates.
std::vector<std::pair<std::string, RECT>> ShownRectangles(const TForm1& form, const TDialogWindow& window) {
    std::vector<std::pair<std::string, RECT>> shown;
    for (const TControl& c : form.Controls()) {
        HWND native = window.ControlWindow(c.Name);
        // Entries without a window drop out first, then those hidden with the other pages. The
        // page control is left out because it surrounds the controls of its page and would count
        // as overlapping them.
        if (!native || !IsWindowVisible(native) || c.Kind == TControlKind::PageControl) continue;
        RECT r{};
        GetWindowRect(native, &r);
        MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&r), 2);
        shown.emplace_back(c.Name, r);
    }
    return shown;
}

// Width and height of Text drawn in the control's own font.
SIZE TextExtent(HWND Native, const std::string& Text) {
    HDC dc = GetDC(Native);
    // A fresh device context holds the system font, so the control's own font must be selected
    // before measuring. The old one goes back in before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Native, WM_GETFONT, 0, 0)));
    const std::wstring wide = Utf8ToWide(Text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(Native, dc);
    return extent;
}

// The wider of a box's two ends: "100000" for 5 ... 100000, "-1000" for -1000 ... 1000.
std::string WidestValue(HWND Native, const TControl& Edit) {
    const std::string low = std::to_string(RangeMin(Edit.Range));
    const std::string high = std::to_string(RangeMax(Edit.Range));
    // Compared in drawn pixels, since a minus sign and a digit differ in width and counting
    // characters would not settle it. When both ends are equally wide the upper one is taken.
    return TextExtent(Native, low).cx > TextExtent(Native, high).cx ? low : high;
}

// True when the two vertical spans share at least one pixel row. Bottom edges are exclusive: 10 to
// 22 and 22 to 34 only touch and are not on one line, while 10 to 22 and 21 to 33 are.
bool SameLine(const RECT& A, const RECT& B) { return A.top < B.bottom && B.top < A.bottom; }

// The dialog as a monitor of that DPI shows it: 100 %, 125 % and 150 %.
class LayoutAtDpi : public DialogTest, public ::testing::WithParamInterface<UINT> {
protected:
    // Call it after OpenDialog and while the window is still at 96 dpi, because the new size is
    // worked out from the current frame as if that were its 96 dpi size. A frame 400 wide becomes
    // 600 at 144.
    void ScaleTo(UINT Dpi) {
        if (Dpi == Window->Dpi()) return;
        // The size Windows suggests, centred on the screen so that the whole
        // window is in the picture.
        RECT frame{};
        GetWindowRect(Window->Handle(), &frame);
        const int width = MulDiv(frame.right - frame.left, static_cast<int>(Dpi), 96);
        const int height = MulDiv(frame.bottom - frame.top, static_cast<int>(Dpi), 96);
        const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        // A scaled window taller than the screen would get a negative top and lose its caption
        // above the edge, so it starts at 0 instead.
        const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
        RECT suggested{left, top, left + width, top + height};
        // The message carries the new dpi in both halves of wParam and the suggested frame in
        // lParam. It is sent, not posted, so suggested is still alive while the window reads it;
        // Pump then handles what that left in the queue.
        SendMessageW(Window->Handle(), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), reinterpret_cast<LPARAM>(&suggested));
        Pump();
    }
};

// For both setting pages it checks three things at the given dpi: no control leaves the window or
// covers another, the widest value fits each edit box, and each label's text is whole and clear of
// its neighbour.
TEST_P(LayoutAtDpi, EveryValueFitsItsBoxAndEveryTextKeepsItsRoom) {
    const UINT dpi = GetParam();
    OpenDialog();
    ScaleTo(dpi);
    ASSERT_EQ(dpi, Window->Dpi());
    RECT client{};
    GetClientRect(Window->Handle(), &client);
    // MulDiv rounds to the nearest whole number, halves upwards: 3 at 96 dpi, 3.75 becomes 4 at
    // 120 and 4.5 becomes 5 at 144.
    const int gap = MulDiv(3, static_cast<int>(dpi), 96);  // the least room between a text and its box
    for (int page = 0; page < 2; ++page) {
        ClickTab(page);
        // Taken after the click on the tab, since the rectangles depend on which page's controls
        // are visible.
        const auto shown = ShownRectangles(*Form, *Window);
        for (size_t i = 0; i < shown.size(); ++i) {
            const RECT& a = shown[i].second;
            EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= client.right && a.bottom <= client.bottom)
                << shown[i].first << " leaves the window";
            // Starting at i + 1 tests each pair once and never a control against itself. Controls
            // that merely share an edge pass, because IntersectRect finds no common area there.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                RECT both{};
                EXPECT_FALSE(IntersectRect(&both, &a, &shown[j].second))
                    << shown[i].first << " overlaps " << shown[j].first;
            }
        }
        for (const TControl& c : Form->Controls()) {
            if (!Form->IsVisible(c) || c.Kind == TControlKind::Page) continue;
            HWND native = Native(c.Name);
            if (c.Kind == TControlKind::Edit) {
                // The widest value the box takes is shown whole, not cut to "10000".
                const std::string widest = WidestValue(native, c);
                RECT text{};
                // The formatting rectangle is the part of the box where text is drawn, without
                // border and margins, so it is the room the value really has.
                SendMessageW(native, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
                EXPECT_LE(TextExtent(native, widest).cx, text.right - text.left)
                    << c.Name << " cannot show \"" << widest << "\"";
                SetWindowTextUtf8(native, widest);  // for the picture below
            }
            if (c.Kind != TControlKind::Label) continue;
            const SIZE extent = TextExtent(native, c.Caption);
            RECT r{};
            GetClientRect(native, &r);
            EXPECT_LE(extent.cx, r.right) << c.Name << " \"" << c.Caption << "\" is cut";
            EXPECT_LE(extent.cy, r.bottom + 1) << c.Name << " \"" << c.Caption << "\" is cut";
            // The nearest control after the text on its line leaves room.
            RECT at{};
            GetWindowRect(native, &at);
            MapWindowPoints(nullptr, Window->Handle(), reinterpret_cast<POINT*>(&at), 2);
            // The end of the drawn text counts here, not the end of the label's window, which may
            // be wider than its caption.
            const int textRight = at.left + extent.cx;
            // Only controls on the same line that start at or right of the label matter. A text
            // from 20 that is 60 wide ends at 80, so at 96 dpi its neighbour may start at 83 but
            // not at 82.
            for (const auto& [name, other] : shown)
                if (name != c.Name && SameLine(at, other) && other.left >= at.left) {
                    EXPECT_GE(other.left - textRight, gap) << "\"" << c.Caption << "\" touches " << name;
                }
        }
        const char* pages[] = {"pitch", "envelope"};
        // Without the focus no caret or focus frame gets into the picture.
        SetFocus(nullptr);
        RedrawWindow(Window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        WritePng("widest-" + std::string(pages[page]) + "-" + std::to_string(dpi) + ".png",
                 CaptureWindow(Window->Handle()));  // to look at by eye
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, LayoutAtDpi, ::testing::Values(96u, 120u, 144u),
                         [](const auto& row) { return std::to_string(row.param); });

TEST_F(DialogTest, ControlsAreDrawnInTheJapaneseDialogFont) {
    OpenDialog();
    const TFontChoice choice = ChooseDialogFont();
    for (const char* name : {"cb_UsePitch", "tb_OnkaiLenUp", "Button1", "db_PitchKey_1", "Label1"}) {
        auto font = reinterpret_cast<HFONT>(SendMessageW(Native(name), WM_GETFONT, 0, 0));
        LOGFONTW description{};
        ASSERT_TRUE(GetObjectW(font, sizeof description, &description)) << name;
        EXPECT_EQ(choice.Face, description.lfFaceName) << name;
        // A negative height asks for the character height without internal leading, so -12 is the
        // 12 px of 96 dpi.
        EXPECT_EQ(-12, description.lfHeight) << name;
        EXPECT_EQ(SHIFTJIS_CHARSET, description.lfCharSet) << name;
    }
}

TEST_F(DialogTest, KeyListsHoldTheEightyFourNotesFromTheTop) {
    OpenDialog();
    for (const char* name : {"db_PitchKey_1", "db_PitchKey_2", "db_PitchKey_3"}) {
        const auto items = ComboItems(name);
        ASSERT_EQ(84u, items.size()) << name;
        EXPECT_EQ(L"B7", items.front());
        EXPECT_EQ(L"A#7", items[1]);
        // The list runs downwards, twelve notes to an octave, so the C of octave n is at (7 - n) *
        // 12 + 11: 71 for C2 and 83, the last of the 84, for C1.
        EXPECT_EQ(L"C2", items[71]);
        EXPECT_EQ(L"C1", items.back());
        // A list without free text.
        EXPECT_EQ(CBS_DROPDOWNLIST, GetWindowLongPtrW(Native(name), GWL_STYLE) & 3);
    }
    EXPECT_EQ(L"C2", NativeText("db_PitchKey_1"));  // the default key of a first run
    // The kind of a combo box is a number in the two lowest style bits, not a set of flags:
    // CBS_DROPDOWNLIST is 3 and contains the bit of CBS_DROPDOWN, which is 2. So the bits are
    // masked out and compared as a whole.
    EXPECT_EQ(CBS_DROPDOWN, GetWindowLongPtrW(Native("cb_Preset"), GWL_STYLE) & 3);
}

TEST_F(DialogTest, TabsAndTooltipCarryTheirTexts) {
    OpenDialog();
    HWND tabs = Native("PageControl1");
    ASSERT_EQ(3, TabCtrl_GetItemCount(tabs));
    const wchar_t* expected[] = {L"ピッチ", L"エンベロープ", L"プレビュー"};
    for (int i = 0; i < 3; ++i) {
        wchar_t text[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 32;
        TabCtrl_GetItem(tabs, i, &item);
        EXPECT_STREQ(expected[i], text);
    }
    HWND tip = Window->Tooltip();
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(2, SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0)) << "the 隣の音符 box and the status line";
    wchar_t text[80] = {};
    TOOLINFOW tool{};
    // This size ends before the last field of the structure, so older versions of the common
    // controls accept it too; they refuse the full size.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // A tooltip finds a tool by hwnd and uId together. Here these are the control's parent and the
    // control's own handle, and both must match what the tool was registered with, or the text
    // comes back empty.
    tool.hwnd = GetParent(Native("cb_UseEnvDiff"));
    tool.uId = reinterpret_cast<UINT_PTR>(Native("cb_UseEnvDiff"));
    tool.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(L"隣の音符より高いとき+○%  低いとき-○%", text);
}

class RangeRuleByTyping : public DialogTest, public ::testing::WithParamInterface<TTypedCase> {};

// The rule must run on leaving the box and not on each key, or a number could not be typed digit
// by digit. After the move both the native box and the form must hold the corrected text.
TEST_P(RangeRuleByTyping, AppliesWhenTheFocusMovesOn) {
    const TTypedCase& c = GetParam();
    OpenDialog();
    Type(c.Edit, Utf8ToWide(c.Typed));
    EXPECT_EQ(Utf8ToWide(c.Typed), NativeText(c.Edit)) << "typing alone corrects nothing";
    FocusOn("cb_UsePitch");
    EXPECT_EQ(Utf8ToWide(c.Shown), NativeText(c.Edit));
    EXPECT_EQ(c.Shown, Form->Control(c.Edit).Text);
    // The whole record is compared, so a second beep or any other event fails the case as well.
    EXPECT_EQ(c.Beeps ? std::vector<std::string>{"beep"} : std::vector<std::string>{}, Ui.Events);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeRuleByTyping, ::testing::ValuesIn(RangeRuleTypingCases()),
                         [](const auto& row) { return CaseName(row.param); });

// Only a move to another control of the dialog counts as leaving the box. 1500 therefore survives
// the switch to a foreign window and becomes 1000 once the focus goes on to the next box.
TEST_F(DialogTest, FocusGoingToAnotherWindowIsNoLeavingOfTheBox) {
    OpenDialog();
    Type("tb_OnkaiLenUp", L"1500");
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetFocus(other);
    Pump();
    EXPECT_EQ(L"1500", NativeText("tb_OnkaiLenUp"));
    DestroyWindow(other);
    // The box must have the focus again first, so that the next line is a real move from it to its
    // neighbour.
    FocusOn("tb_OnkaiLenUp");
    FocusOn("tb_OnkaiLenDown");
    EXPECT_EQ(L"1000", NativeText("tb_OnkaiLenUp"));
}

// The body passes the fixture to a shared scenario of the same name. The name still means that
// function here, because the class made by the macro is called after both the fixture and the
// test.
TEST_F(DialogTest, ClearingThePitchBoxDisablesItsGroupsAndKeepsTheirState) { ClearingThePitchBoxDisablesItsGroupsAndKeepsTheirState(*this); }

TEST_F(DialogTest, EveryChangeOfABoxRunsItsHandler) { EveryChangeOfABoxRunsItsHandler(*this); }

TEST_F(DialogTest, TheScaleTransitionBoxStaysChecked) { TheScaleTransitionBoxStaysChecked(*this); }

TEST_F(DialogTest, PickingATabShowsThatPageAndTheSharedRow) {
    OpenDialog();
    ClickTab(1);
    // The click reaches only the native tabs, so this shows that the form was told of it.
    EXPECT_EQ(1, Form->PageControl1.ItemIndex);
    EXPECT_TRUE(IsWindowVisible(Native("cb_UseEnvAttack")));
    EXPECT_FALSE(IsWindowVisible(Native("cb_UsePitch")));
    // This box belongs to no single page and stays visible whichever of these tabs is picked.
    EXPECT_TRUE(IsWindowVisible(Native("tb_PhraseSpace")));
    ExpectViewMatchesForm();
    // Ctrl+Tab turns the page on to the preview, then round to the first.
    FocusOn("tb_PhraseSpace");
    PressKeyWith(VK_CONTROL, VK_TAB);
    EXPECT_EQ(2, Form->PageControl1.ItemIndex);
    EXPECT_TRUE(IsWindowVisible(Native("PaintBox1")));
    EXPECT_FALSE(IsWindowVisible(Native("cb_UseEnvAttack")));
    PressKeyWith(VK_CONTROL, VK_TAB);
    EXPECT_EQ(0, Form->PageControl1.ItemIndex);
    EXPECT_TRUE(IsWindowVisible(Native("cb_UsePitch")));
}

TEST_F(DialogTest, TheTabsAreInTheTabOrderAndLeadIntoThePageShown) {
    OpenDialog();
    FocusOn("btn_PreDelete");
    PressKey(VK_TAB);
    // The tabs sit between the last preset button and the first control of the page shown, and
    // Shift+Tab goes back the same way.
    EXPECT_EQ("PageControl1", Focused());
    PressKey(VK_TAB);
    EXPECT_EQ("cb_UsePitch", Focused());
    PressKeyWith(VK_SHIFT, VK_TAB);
    EXPECT_EQ("PageControl1", Focused());
    PressKeyWith(VK_SHIFT, VK_TAB);
    EXPECT_EQ("btn_PreDelete", Focused());

    // The arrow keys on the tabs turn the pages; Tab then enters the one shown.
    PressKey(VK_TAB);
    PressKey(VK_RIGHT);
    EXPECT_EQ(1, Form->PageControl1.ItemIndex);
    EXPECT_TRUE(IsWindowVisible(Native("cb_UseEnvAttack")));
    PressKey(VK_TAB);
    EXPECT_EQ("cb_UseEnvAttack", Focused());
    // The arrow keys turn pages only while the tabs have the focus, so it goes back there first.
    PressKeyWith(VK_SHIFT, VK_TAB);
    PressKey(VK_LEFT);
    EXPECT_EQ(0, Form->PageControl1.ItemIndex);
    ExpectViewMatchesForm();

    // A click on a tab, or Ctrl+Tab from inside the page, leaves the focus on
    // the tabs, from where Tab goes into the new page, not past it.
    ClickTab(1);
    EXPECT_EQ("PageControl1", Focused());
    PressKey(VK_TAB);
    EXPECT_EQ("cb_UseEnvAttack", Focused());
    // Starts inside the page on purpose: this box is hidden by the turn, and the focus must not
    // stay on a control that can no longer be seen.
    FocusOn("tb_AttPower");
    PressKeyWith(VK_CONTROL, VK_TAB);
    EXPECT_EQ(2, Form->PageControl1.ItemIndex);
    EXPECT_EQ("PageControl1", Focused());
    PressKey(VK_TAB);
    EXPECT_EQ("btn_PreviewAll", Focused());
    // The preview is the last of the three pages, so the next one is the first again.
    PressKeyWith(VK_CONTROL, VK_TAB);
    EXPECT_EQ(0, Form->PageControl1.ItemIndex);
    EXPECT_EQ("PageControl1", Focused());
    PressKey(VK_TAB);
    EXPECT_EQ("cb_UsePitch", Focused());
}

TEST_F(DialogTest, TabSkipsDisabledControlsAndEntersAnEditWithItsTextSelected) {
    OpenDialog();
    Click("cb_UsePitOver");  // its two boxes go grey
    // Sets the starting point explicitly, so that the next stop shows whether the two grey boxes
    // are passed over.
    FocusOn("cb_UsePitOver");
    PressKey(VK_TAB);
    EXPECT_EQ("cb_UsePitPrep", Focused());
    PressKey(VK_TAB);
    EXPECT_EQ("tb_PrepPow", Focused());
    DWORD from = 0, to = 0;
    SendMessageW(Native("tb_PrepPow"), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(0u, from);
    // A selection from 0 to the length of the text covers all of it, so the next key typed
    // replaces the old value.
    EXPECT_EQ(NativeText("tb_PrepPow").size(), to);
}

TEST_F(DialogTest, TabWalksThroughTheControlsOfThePageShown) {
    OpenDialog();
    FocusOn("cb_Preset");
    std::vector<std::string> reached;
    // The number of steps is fixed and the walk may come round more than once. That does no harm,
    // since seen only asks whether a name occurs at all.
    for (int step = 0; step < 80; ++step) {
        PressKey(VK_TAB);
        HWND focus = GetFocus();
        // The focus in the preset box is on a child window that the form does not know, so it is
        // traced back to the combo box; otherwise no name would match.
        if (GetParent(focus) == Native("cb_Preset")) focus = GetParent(focus);  // its edit field
        for (const TControl& c : Form->Controls())
            if (Window->ControlWindow(c.Name) == focus) reached.push_back(c.Name);
    }
    auto seen = [&](const char* name) {
        return std::find(reached.begin(), reached.end(), name) != reached.end();
    };
    EXPECT_TRUE(seen("btn_PreRead"));
    EXPECT_TRUE(seen("PageControl1"));
    EXPECT_TRUE(seen("cb_UsePitch"));
    EXPECT_TRUE(seen("tb_OnkaiLenUp"));
    EXPECT_TRUE(seen("tb_PhraseSpace"));
    EXPECT_TRUE(seen("Button1"));
    EXPECT_FALSE(seen("cb_UseEnvAttack")) << "a control of the hidden page";
    EXPECT_FALSE(seen("Label1"));
}

TEST_F(DialogTest, TypingIntoThePresetBoxClearsItsSelection) { TypingIntoThePresetBoxClearsItsSelection(*this); }

}  // namespace
}  // namespace sorvane::testing
