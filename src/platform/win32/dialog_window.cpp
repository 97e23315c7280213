#include "platform/win32/dialog_window.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/form.h"
#include "app/sync_scope.h"
#include "platform/win32/dialog_font.h"
#include "platform/win32/dpi_scaling.h"
#include "platform/win32/native_control.h"
#include "platform/win32/preview_canvas.h"
#include "platform/win32/ui_services_win32.h"
#include "platform/win32/wide_string.h"
#include "platform/win32/window_class.h"

namespace sorvane {
namespace {

const wchar_t* const kWindowClass = L"SorvaneDialog";
// Control ids start here, clear of IDOK and IDCANCEL, which the dialog
// manager sends for Enter and Escape and which must do nothing.
constexpr int kFirstId = 100;
// The preview follows a change this long after the last one, so typing stays fluid.
constexpr UINT_PTR kPreviewTimer = 1;
constexpr UINT kPreviewDelayMs = 150;
// Resizable: the preview page grows with the window, the settings pages stay.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_THICKFRAME | WS_MAXIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
// What an error of no known kind says when it reaches a window procedure.
constexpr const char* kUnexpectedError = "予期しないエラーが発生しました。";
constexpr int kIconResource = 1;  // sorvane.rc

// The program's icon at the size the system uses for Kind; the system's
// application icon where the program has none (the tests).
HICON ProgramIcon(int WidthMetric, int HeightMetric) {
    const int w = GetSystemMetrics(WidthMetric), h = GetSystemMetrics(HeightMetric);
    if (HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, w, h,
                                 LR_SHARED))
        return static_cast<HICON>(icon);
    return static_cast<HICON>(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION), IMAGE_ICON, w, h,
                                         LR_SHARED));
}

void RegisterWindowClass(WNDPROC Proc) {
    TWindowClassLook look;
    look.Background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    look.Icon = ProgramIcon(SM_CXICON, SM_CYICON);
    look.SmallIcon = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    if (!RegisterWindowClassOnce(kWindowClass, Proc, look))
        throw std::runtime_error("ウィンドウクラスを登録できません。");
}

void InitCommonControlsOnce() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX),
                                 ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

bool DrawsOnPageBackground(TControlKind Kind) {
    return Kind == TControlKind::Label || Kind == TControlKind::Rule ||
           Kind == TControlKind::CheckBox;
}

int ComboSelection(HWND Window) {
    return static_cast<int>(SendMessageW(Window, CB_GETCURSEL, 0, 0));
}

bool TakesFocus(TControlKind Kind) {
    switch (Kind) {
        case TControlKind::CheckBox:
        case TControlKind::Edit:
        case TControlKind::KeyList:
        case TControlKind::PresetCombo:
        case TControlKind::Button:
        case TControlKind::PageControl: return true;
        default: return false;
    }
}

bool IsKeyDown(int Key) { return GetKeyState(Key) < 0; }

}  // namespace

TDialogWindow::TDialogWindow(TForm1& Form, TErrorSink ShowError)
    : Form_(Form),
      ShowError_(std::move(ShowError)),
      Window_(nullptr),
      Pages_(nullptr),
      Tooltip_(nullptr),
      LastFocus_(nullptr),
      Font_(nullptr),
      Dpi_(kDesignDpi),
      Natives_(),
      DrawnItems_(),
      DrawnRevision_(0),
      DrawnPage_(-2),
      Syncing_(false),
      Closing_(false),
      PlacingWindow_(false) {}

template <typename TEvent>
void TDialogWindow::Forward(TEvent&& Event) {
    Event();
    Refresh();
    if (Window_) SetTimer(Window_, kPreviewTimer, kPreviewDelayMs, nullptr);
    CloseIfAsked();
}

TDialogWindow::~TDialogWindow() {
    Close();
    if (Font_) DeleteObject(Font_);
}

void TDialogWindow::Close() {
    if (!Window_) return;
    // Destroying moves the focus out of an edit box; that is no leaving of it.
    Closing_ = true;
    DestroyWindow(Window_);
}

void TDialogWindow::Create(bool Show) {
    Closing_ = false;
    InitCommonControlsOnce();
    RegisterWindowClass(&TDialogWindow::WindowProc);
    // Centred on the monitor the user is working on: the one under the mouse.
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    Dpi_ = DpiForPoint(cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const SIZE size = WindowSizeForClient(ScaleForDpi(Form_.WindowWidth(), Dpi_),
                                          ScaleForDpi(Form_.WindowHeight(), Dpi_), kStyle, kExStyle, Dpi_);
    const int left = work.left + (work.right - work.left - size.cx) / 2;
    const int top = work.top + (work.bottom - work.top - size.cy) / 2;
    const std::wstring caption = Utf8ToWide(kFormCaption);
    CreateWindowExW(kExStyle, kWindowClass, caption.c_str(), kStyle, left, top, size.cx, size.cy,
                    nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!Window_) throw std::runtime_error("ダイアログを作成できません。");
    // The caption and the task bar show the program's icon.
    SendMessageW(Window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ProgramIcon(SM_CXICON, SM_CYICON)));
    SendMessageW(Window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ProgramIcon(SM_CXSMICON, SM_CYSMICON)));
    const UINT actual = DpiForWindow(Window_);
    if (actual != Dpi_) ChangeDpi(actual, nullptr);

    CreateControls();
    CreateTooltip();
    Layout();
    try {
        Form_.RefreshPreview();  // the preview page opens fitted to the selection
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
    for (size_t i = 0; i < Natives_.size(); ++i) Apply(static_cast<int>(i));
    DrawnRevision_ = Form_.Revision();
    ApplyVisibility();
    if (!Show) return;
    ShowWindow(Window_, SW_SHOW);
    SetForegroundWindow(Window_);
    if (HWND first = GetNextDlgTabItem(Window_, nullptr, FALSE)) SetFocus(first);
    UpdateWindow(Window_);
}

int TDialogWindow::RunModal() {
    MSG msg;
    while (Window_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program is being ended from outside: pass the quit on.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            Close();
            break;
        }
        Dispatch(msg);
    }
    return 0;
}

void TDialogWindow::ProcessPendingMessages() {
    MSG msg;
    while (Window_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Dispatch(msg);
    }
}

void TDialogWindow::Dispatch(MSG& Msg) {
    const bool ours = Window_ && (Msg.hwnd == Window_ || IsChild(Window_, Msg.hwnd));
    if (ours && Msg.message == WM_KEYDOWN && Msg.wParam == VK_TAB && !IsKeyDown(VK_MENU)) {
        if (IsKeyDown(VK_CONTROL)) {
            // Ctrl+Tab turns the page, Ctrl+Shift+Tab back, as in any tabbed dialog.
            const int count = TabCtrl_GetItemCount(Pages_);
            const int step = IsKeyDown(VK_SHIFT) ? count - 1 : 1;
            const int page = count > 0 ? (TabCtrl_GetCurSel(Pages_) + step) % count : 0;
            Forward([&] { Form_.PageChanged(page); });
        } else {
            MoveFocus(IsKeyDown(VK_SHIFT));
        }
        return;
    }
    // The dialog manager gives the arrow keys, Enter and Escape their usual
    // meaning; the tab control turns its pages with the arrow keys itself.
    if (ours && IsDialogMessageW(Window_, &Msg)) return;
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
}

// Tab walks the form's controls in their order, the tab control among them,
// so that the tabs are reached after the preset row and Tab goes on from
// them into the page shown. The dialog manager cannot: it takes the tab
// control, which holds the pages' controls, for a container only.
void TDialogWindow::MoveFocus(bool Backwards) {
    const auto& controls = Form_.Controls();
    const int count = static_cast<int>(controls.size());
    if (count == 0) return;
    HWND focus = GetFocus();
    int at = IndexOfWindow(focus);
    if (at < 0 && focus) at = IndexOfWindow(GetParent(focus));  // the edit field of a combo box
    const int step = Backwards ? count - 1 : 1;
    int i = at < 0 ? (Backwards ? count - 1 : 0) : (at + step) % count;
    for (int tries = 0; tries < count; ++tries, i = (i + step) % count) {
        HWND native = Natives_[static_cast<size_t>(i)];
        if (!native || !TakesFocus(controls[static_cast<size_t>(i)].Kind) || !IsWindowVisible(native) ||
            !IsWindowEnabled(native))
            continue;
        // Reached by the keyboard: the focus frame shows from now on.
        SendMessageW(Window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        SetFocus(native);
        // As the dialog manager does, an edit box is entered with its text selected.
        if (controls[static_cast<size_t>(i)].Kind == TControlKind::Edit) SendMessageW(native, EM_SETSEL, 0, -1);
        if (controls[static_cast<size_t>(i)].Kind == TControlKind::PresetCombo)
            SendMessageW(native, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        return;
    }
}

HWND TDialogWindow::ControlWindow(const std::string& Name) const {
    const int index = Form_.IndexOf(Name);
    return index >= 0 && static_cast<size_t>(index) < Natives_.size() ? Natives_[index] : nullptr;
}

bool TDialogWindow::OnPage(int Index) const {
    const TControl& c = Form_.Controls()[static_cast<size_t>(Index)];
    return c.Page != kAllPages && c.Kind != TControlKind::Page;
}

int TDialogWindow::IndexOfWindow(HWND From) const {
    if (!From) return -1;
    for (size_t i = 0; i < Natives_.size(); ++i)
        if (Natives_[i] == From) return static_cast<int>(i);
    return -1;
}

void TDialogWindow::CreateControls() {
    const auto& controls = Form_.Controls();
    Natives_.assign(controls.size(), nullptr);
    DrawnItems_.assign(controls.size(), {});
    for (size_t i = 0; i < controls.size(); ++i) {
        const TControl& c = controls[i];
        HWND parent = OnPage(static_cast<int>(i)) && Pages_ ? Pages_ : Window_;
        HWND native = c.Kind == TControlKind::PaintBox
                          ? CreatePreviewCanvas(Form_, parent, kFirstId + static_cast<int>(i))
                          : CreateNativeControl(c, parent, kFirstId + static_cast<int>(i));
        if (c.Kind == TControlKind::Page) {
            if (!Pages_) continue;
            const std::wstring tab = Utf8ToWide(c.Caption);
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<wchar_t*>(tab.c_str());
            TabCtrl_InsertItem(Pages_, TabCtrl_GetItemCount(Pages_), &item);
            continue;
        }
        if (!native) throw std::runtime_error("コントロールを作成できません: " + c.Name);
        Natives_[i] = native;
        if (c.Kind == TControlKind::PageControl) {
            Pages_ = native;
            SetWindowSubclass(native, &TDialogWindow::PagesProc, 0, reinterpret_cast<DWORD_PTR>(this));
        }
        if (c.Kind == TControlKind::Edit)
            SetWindowSubclass(native, &TDialogWindow::EditProc, i, reinterpret_cast<DWORD_PTR>(this));
    }
}

void TDialogWindow::CreateTooltip() {
    const auto& controls = Form_.Controls();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].Tooltip.empty() || !Natives_[i]) continue;
        if (!Tooltip_) {
            Tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Window_,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
            if (!Tooltip_) throw std::runtime_error("ツールチップを作成できません。");
        }
        std::wstring text = Utf8ToWide(controls[i].Tooltip);
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = GetParent(Natives_[i]);
        tool.uId = reinterpret_cast<UINT_PTR>(Natives_[i]);
        tool.lpszText = text.data();
        SendMessageW(Tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void TDialogWindow::Layout() {
    HFONT old = Font_;
    Font_ = CreateDialogFont(ChooseDialogFont(), Dpi_);
    for (HWND native : Natives_)
        if (native) SendMessageW(native, WM_SETFONT, reinterpret_cast<WPARAM>(Font_), FALSE);
    PlaceControls();
    if (Tooltip_) SendMessageW(Tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(Font_), FALSE);
    if (old) DeleteObject(old);
}

// Every control at its place for the client area's size, by its anchor.
void TDialogWindow::PlaceControls() {
    RECT client{};
    GetClientRect(Window_, &client);
    const int growWidth = std::max(0, MulDiv(client.right, kDesignDpi, static_cast<int>(Dpi_)) - kClientWidth);
    const int growHeight = std::max(0, MulDiv(client.bottom, kDesignDpi, static_cast<int>(Dpi_)) - kClientHeight);
    const auto& controls = Form_.Controls();
    POINT pageOrigin{0, 0};
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].Kind == TControlKind::PageControl)
            pageOrigin = {ScaleForDpi(controls[i].Bounds.Left, Dpi_),
                          ScaleForDpi(controls[i].Bounds.Top, Dpi_)};
    for (size_t i = 0; i < controls.size(); ++i) {
        HWND native = Natives_[i];
        if (!native) continue;
        TControl placed = controls[i];
        placed.Bounds = AnchoredBounds(controls[i], growWidth, growHeight);
        const bool inPages = GetParent(native) == Pages_ && native != Pages_;
        PlaceNativeControl(native, placed, inPages ? pageOrigin : POINT{0, 0}, Dpi_);
        FitCaption(native, placed, Font_, Dpi_);
    }
    // Moved controls may still show their old text in the new place.
    RedrawWindow(Window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void TDialogWindow::ChangeDpi(UINT Dpi, const RECT* Suggested) {
    Dpi_ = Dpi;
    TSyncScope placing(PlacingWindow_);  // a size the program sets is none the user chose
    // The client area keeps its size in 96-dpi pixels; the system's
    // suggestion gives the place, or else the centre stays where it was.
    const SIZE size = WindowSizeForClient(ScaleForDpi(Form_.WindowWidth(), Dpi),
                                          ScaleForDpi(Form_.WindowHeight(), Dpi), kStyle, kExStyle, Dpi);
    RECT target{};
    if (Suggested) {
        target.left = Suggested->left;
        target.top = Suggested->top;
    } else {
        RECT now{};
        GetWindowRect(Window_, &now);
        target.left = (now.left + now.right - size.cx) / 2;
        target.top = (now.top + now.bottom - size.cy) / 2;
    }
    target.right = target.left + size.cx;
    target.bottom = target.top + size.cy;
    SetWindowPos(Window_, nullptr, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame is drawn at another size than the one asked for, the
    // client area is put right by what it is off.
    RECT client{};
    GetClientRect(Window_, &client);
    const int dx = ScaleForDpi(Form_.WindowWidth(), Dpi) - client.right;
    const int dy = ScaleForDpi(Form_.WindowHeight(), Dpi) - client.bottom;
    if (dx != 0 || dy != 0)
        SetWindowPos(Window_, nullptr, 0, 0, size.cx + dx, size.cy + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!Natives_.empty()) Layout();
}

// ---- Events ----

void TDialogWindow::ReportError(const std::string& Text) {
    if (ShowError_)
        ShowError_(Text);
    else
        ShowErrorBox(Window_, Text);
}

void TDialogWindow::OnCommand(int Id, int Code, HWND From) {
    const int index = Id - kFirstId;
    // Enter and Escape arrive as IDOK and IDCANCEL from no control of ours.
    // Escape is キャンセル, as in every dialog; Enter does nothing, as the IME
    // confirms its conversions with it.
    if (!From && Id == IDCANCEL && !Syncing_) {
        const int cancel = Form_.IndexOf("Button2");
        Forward([&] { Form_.ButtonClicked(cancel); });
        return;
    }
    if (!From || index < 0 || static_cast<size_t>(index) >= Natives_.size() ||
        Natives_[index] != From || Syncing_)
        return;
    const TControl& c = Form_.Controls()[static_cast<size_t>(index)];
    if (!c.Enabled) {
        // A control the form holds disabled has no say; show the form's state again.
        Apply(index);
        return;
    }
    switch (c.Kind) {
        case TControlKind::Edit:
            if (Code == EN_CHANGE) Forward([&] { Form_.TextChanged(index, WindowText(From)); });
            break;
        case TControlKind::CheckBox:
            if (Code == BN_CLICKED) {
                const bool checked = SendMessageW(From, BM_GETCHECK, 0, 0) == BST_CHECKED;
                Forward([&] { Form_.CheckChanged(index, checked); });
                Apply(index);  // a box that its handler checks again (scale transition)
            }
            break;
        case TControlKind::Button:
            if (Code != BN_CLICKED) break;
            if (index == Form_.IndexOf("Button1")) {
                // OK: an error of the run gets the standard error box.
                Forward([&] {
                    try {
                        Form_.Button1Click();
                    } catch (const std::exception& e) {
                        ReportError(e.what());
                    }
                });
            } else {
                Forward([&] { Form_.ButtonClicked(index); });
            }
            break;
        case TControlKind::KeyList:
        case TControlKind::PresetCombo:
            if (Code == CBN_SELCHANGE)
                Forward([&] { Form_.ItemSelected(index, ComboSelection(From)); });
            else if (Code == CBN_EDITCHANGE)
                Forward([&] { Form_.TextChanged(index, WindowText(From)); });
            break;
        default: break;
    }
}

void TDialogWindow::OnEditLostFocus(int Index, HWND NewFocus) {
    // Only a move to another control of the dialog leaves the box; a message
    // box or another program taking the focus does not.
    if (!Window_ || Closing_ || !NewFocus || (NewFocus != Window_ && !IsChild(Window_, NewFocus)))
        return;
    Forward([&] { Form_.EditExited(Index); });
}

LRESULT TDialogWindow::OnControlColour(HDC Dc, HWND From) {
    const int index = IndexOfWindow(From);
    if (index < 0 || GetParent(From) != Pages_ ||
        !DrawsOnPageBackground(Form_.Controls()[static_cast<size_t>(index)].Kind))
        return DefWindowProcW(Window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(Dc),
                              reinterpret_cast<LPARAM>(From));
    // Texts and boxes on a page stand on the page's own background, which a
    // themed tab control draws differently from the window's.
    DrawThemeParentBackground(From, Dc, nullptr);
    SetBkMode(Dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

void TDialogWindow::CloseIfAsked() {
    if (Form_.CloseRequested()) Close();
}

// ---- Redrawing what the form changed ----

void TDialogWindow::Refresh() {
    if (!Window_) return;
    const auto& controls = Form_.Controls();
    for (size_t i = 0; i < controls.size() && i < Natives_.size(); ++i)
        if (controls[i].Revision > DrawnRevision_) Apply(static_cast<int>(i));
    DrawnRevision_ = Form_.Revision();
    ApplyVisibility();
}

void TDialogWindow::Apply(int Index) {
    HWND native = Natives_[static_cast<size_t>(Index)];
    if (!native) return;
    const TControl& c = Form_.Controls()[static_cast<size_t>(Index)];
    if (c.Kind == TControlKind::PaintBox) InvalidateRect(native, nullptr, FALSE);
    TSyncScope sync(Syncing_);
    switch (c.Kind) {
        case TControlKind::CheckBox:
            SendMessageW(native, BM_SETCHECK, c.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case TControlKind::Edit:
            if (WindowText(native) != c.Text) SetWindowTextUtf8(native, c.Text);
            break;
        case TControlKind::KeyList:
            ApplyItems(Index);
            if (ComboSelection(native) != c.ItemIndex)
                SendMessageW(native, CB_SETCURSEL, static_cast<WPARAM>(c.ItemIndex), 0);
            break;
        case TControlKind::PresetCombo:
            ApplyItems(Index);
            if (ComboSelection(native) != c.ItemIndex) {
                // Unselecting empties the text; the typed text and the caret stay.
                const LRESULT caret = SendMessageW(native, CB_GETEDITSEL, 0, 0);
                SendMessageW(native, CB_SETCURSEL, static_cast<WPARAM>(c.ItemIndex), 0);
                SetWindowTextUtf8(native, c.Text);
                SendMessageW(native, CB_SETEDITSEL, 0,
                             MAKELPARAM(LOWORD(caret), HIWORD(caret)));
            }
            if (WindowText(native) != c.Text) SetWindowTextUtf8(native, c.Text);
            break;
        case TControlKind::PageControl:
            if (TabCtrl_GetCurSel(native) != c.ItemIndex) TabCtrl_SetCurSel(native, c.ItemIndex);
            break;
        default: break;
    }
    if ((IsWindowEnabled(native) != FALSE) != c.Enabled) EnableWindow(native, c.Enabled);
}

void TDialogWindow::ApplyItems(int Index) {
    const TControl& c = Form_.Controls()[static_cast<size_t>(Index)];
    std::vector<std::string>& drawn = DrawnItems_[static_cast<size_t>(Index)];
    if (drawn == c.Items) return;
    HWND native = Natives_[static_cast<size_t>(Index)];
    SendMessageW(native, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : c.Items) {
        const std::wstring wide = Utf8ToWide(item);
        SendMessageW(native, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    drawn = c.Items;
}

void TDialogWindow::ApplyVisibility() {
    const auto& controls = Form_.Controls();
    const int page = Form_.PageControl1.ItemIndex;
    if (page == DrawnPage_) return;
    for (size_t i = 0; i < controls.size(); ++i) {
        HWND native = Natives_[i];
        if (!native) continue;
        const bool visible = Form_.IsVisible(controls[i]);
        if ((IsWindowVisible(native) != FALSE) != visible) ShowWindow(native, visible ? SW_SHOWNA : SW_HIDE);
    }
    DrawnPage_ = page;
    // A control of the page just hidden keeps no focus: it goes to the tabs.
    HWND focus = GetFocus();
    if (Pages_ && focus && IsChild(Pages_, focus) && !IsWindowVisible(focus)) SetFocus(Pages_);
}

// ---- Window procedures ----

LRESULT CALLBACK TDialogWindow::WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    if (Message == WM_NCCREATE) {
        auto* self = static_cast<TDialogWindow*>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams);
        self->Window_ = Window;
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TDialogWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(Window, Message, W, L);
    try {
        return self->Handle(Message, W, L);
    } catch (const std::exception& e) {
        self->ReportError(e.what());
    } catch (...) {
        self->ReportError(kUnexpectedError);
    }
    return 0;
}

LRESULT TDialogWindow::Handle(UINT Message, WPARAM W, LPARAM L) {
    switch (Message) {
        case WM_COMMAND:
            OnCommand(LOWORD(W), HIWORD(W), reinterpret_cast<HWND>(L));
            return 0;
        case WM_TIMER:
            if (W != kPreviewTimer) break;
            KillTimer(Window_, kPreviewTimer);
            Form_.RefreshPreview();
            Refresh();
            return 0;
        case WM_MOUSEWHEEL:
            if (PassWheelToCanvas(ControlWindow("PaintBox1"), Message, W, L)) return 0;
            break;
        case WM_GETMINMAXINFO: {
            // Never smaller than the design size, where every setting has its
            // room: that client area plus the frame as it is drawn now.
            RECT frame{}, client{};
            GetWindowRect(Window_, &frame);
            GetClientRect(Window_, &client);
            if (client.right <= 0 || client.bottom <= 0) break;
            auto* limits = reinterpret_cast<MINMAXINFO*>(L);
            limits->ptMinTrackSize = {ScaleForDpi(kClientWidth, Dpi_) + (frame.right - frame.left - client.right),
                                      ScaleForDpi(kClientHeight, Dpi_) + (frame.bottom - frame.top - client.bottom)};
            return 0;
        }
        case WM_SIZE:
            if (Natives_.empty() || W == SIZE_MINIMIZED) break;
            PlaceControls();
            if (!PlacingWindow_)
                Form_.SetWindowSize(MulDiv(LOWORD(L), kDesignDpi, static_cast<int>(Dpi_)),
                                MulDiv(HIWORD(L), kDesignDpi, static_cast<int>(Dpi_)));
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(L);
            if (header->hwndFrom == Pages_ && header->code == TCN_SELCHANGE && !Syncing_) {
                const int page = TabCtrl_GetCurSel(Pages_);
                Forward([&] { Form_.PageChanged(page); });
            }
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            return OnControlColour(reinterpret_cast<HDC>(W), reinterpret_cast<HWND>(L));
        case WM_ACTIVATE:
            // The focus comes back to the control that had it before a
            // message box or another program took it.
            if (LOWORD(W) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(Window_, focus)) LastFocus_ = focus;
            } else if (LastFocus_ && IsWindow(LastFocus_) && IsWindowVisible(LastFocus_)) {
                SetFocus(LastFocus_);
                return 0;
            }
            break;
        case WM_CLOSE:
            Forward([&] { Form_.CloseClicked(); });
            return 0;
        case WM_DPICHANGED:
            ChangeDpi(LOWORD(W), reinterpret_cast<const RECT*>(L));
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(Window_, GWLP_USERDATA, 0);
            Window_ = nullptr;
            Pages_ = nullptr;
            Tooltip_ = nullptr;
            LastFocus_ = nullptr;
            Natives_.assign(Natives_.size(), nullptr);
            break;
        default: break;
    }
    return DefWindowProcW(Window_, Message, W, L);
}

LRESULT CALLBACK TDialogWindow::EditProc(HWND Window, UINT Message, WPARAM W, LPARAM L,
                                         UINT_PTR Id, DWORD_PTR Self) {
    if (Message == WM_NCDESTROY) RemoveWindowSubclass(Window, &TDialogWindow::EditProc, Id);
    const LRESULT result = DefSubclassProc(Window, Message, W, L);
    if (Message != WM_KILLFOCUS) return result;
    auto* self = reinterpret_cast<TDialogWindow*>(Self);
    try {
        self->OnEditLostFocus(static_cast<int>(Id), reinterpret_cast<HWND>(W));
    } catch (const std::exception& e) {
        self->ReportError(e.what());
    } catch (...) {
        self->ReportError(kUnexpectedError);
    }
    return result;
}

// The pages' controls are children of the tab control; their notifications
// go on to the dialog, which handles them all.
LRESULT CALLBACK TDialogWindow::PagesProc(HWND Window, UINT Message, WPARAM W, LPARAM L,
                                          UINT_PTR Id, DWORD_PTR Self) {
    switch (Message) {
        case WM_COMMAND:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORLISTBOX: {
            HWND dialog = reinterpret_cast<TDialogWindow*>(Self)->Window_;
            if (dialog) return SendMessageW(dialog, Message, W, L);
            break;
        }
        case WM_NCDESTROY: RemoveWindowSubclass(Window, &TDialogWindow::PagesProc, Id); break;
        default: break;
    }
    return DefSubclassProc(Window, Message, W, L);
}

}  // namespace sorvane
