#include "platform/win32/message_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/dialog_font.h"
#include "platform/win32/dpi_scaling.h"
#include "platform/win32/wide_string.h"
#include "platform/win32/window_class.h"

namespace sorvane {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Where the system's caption font cannot draw the caption, the box draws it
// itself, in a band at the top that moves the box as a title bar does.
constexpr DWORD kOwnCaptionStyle = WS_POPUP | WS_DLGFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// Pixels at 96 dpi.
constexpr int kMargin = 14;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
constexpr int kTextWidthMax = 380;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kButtonPad = 16;  // beside a button's caption

struct TButton {
    int Id;
    const wchar_t* Caption;
};

struct TLook {
    const wchar_t* Caption;
    LPCWSTR Icon;
    UINT Sound;
    std::vector<TButton> Buttons;  // the first is the default
};

TLook LookOf(TMessageKind Kind) {
    switch (Kind) {
        case TMessageKind::Question:
            return {L"確認", IDI_QUESTION, MB_ICONQUESTION, {{IDYES, L"はい"}, {IDNO, L"いいえ"}}};
        case TMessageKind::Error: return {L"エラー", IDI_ERROR, MB_ICONHAND, {{IDOK, L"OK"}}};
        case TMessageKind::Warning: break;
    }
    return {L"警告", IDI_WARNING, MB_ICONEXCLAMATION, {{IDOK, L"OK"}}};
}

constexpr int kOwnCaptionHeight = 22;

// What the window procedure reports back to the loop that shows it, and
// what it draws of its own.
struct TState {
    int Answer = 0;  // the id of the button pressed; 0 while open
    bool Question = false;
    int CaptionHeight = 0;  // of the band drawn in the client area; 0 with the system's caption
    HFONT CaptionFont = nullptr;
    std::wstring Caption;
};

void PaintOwnCaption(HWND Window, const TState& State) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Window, &paint);
    RECT band{};
    GetClientRect(Window, &band);
    band.bottom = State.CaptionHeight;
    FillRect(dc, &band, GetSysColorBrush(COLOR_ACTIVECAPTION));
    HGDIOBJ old = SelectObject(dc, State.CaptionFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    band.left += State.CaptionHeight / 3;
    DrawTextW(dc, State.Caption.c_str(), static_cast<int>(State.Caption.size()), &band,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(Window, &paint);
}

// Whether the system draws every character of Text in its caption font. A
// Windows or Wine set to another language than Japanese may have no kana
// there.
bool SystemCaptionDraws(const std::wstring& Text) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(Text.size());
    const bool got = GetGlyphIndicesW(dc, Text.c_str(), static_cast<int>(Text.size()), glyphs.data(),
                                      GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return got && std::find(glyphs.begin(), glyphs.end(), 0xFFFF) == glyphs.end();
}

LRESULT CALLBACK MessageProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    if (Message == WM_NCCREATE)
        SetWindowLongPtrW(Window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams));
    auto* state = reinterpret_cast<TState*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    switch (Message) {
        case WM_COMMAND: {
            const int id = LOWORD(W);
            // Escape arrives as IDCANCEL: no for a question, OK for a notice.
            if (state && (id == IDOK || id == IDYES || id == IDNO || id == IDCANCEL))
                state->Answer = id == IDCANCEL ? (state->Question ? IDNO : IDOK) : id;
            return 0;
        }
        case WM_CLOSE:
            if (state) state->Answer = state->Question ? IDNO : IDOK;
            return 0;
        case WM_PAINT:
            if (!state || state->CaptionHeight == 0) break;
            PaintOwnCaption(Window, *state);
            return 0;
        case WM_NCHITTEST: {
            const LRESULT hit = DefWindowProcW(Window, Message, W, L);
            POINT at{static_cast<short>(LOWORD(L)), static_cast<short>(HIWORD(L))};
            ScreenToClient(Window, &at);
            if (hit == HTCLIENT && state && at.y < state->CaptionHeight) return HTCAPTION;
            return hit;
        }
        default: break;
    }
    return DefWindowProcW(Window, Message, W, L);
}

void RegisterMessageClass() {
    TWindowClassLook look;
    look.Background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterWindowClassOnce(kMessageWindowClass, MessageProc, look);
}

SIZE TextExtent(HFONT Font, const std::wstring& Text, int MaxWidth, UINT Flags) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font);
    RECT r{0, 0, MaxWidth, 0};
    DrawTextW(dc, Text.c_str(), static_cast<int>(Text.size()), &r, DT_CALCRECT | DT_NOPREFIX | Flags);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

HWND Child(HWND Parent, const wchar_t* Class, const wchar_t* Text, DWORD Style, RECT At, int Id, HFONT Font) {
    HWND child = CreateWindowExW(0, Class, Text, WS_CHILD | WS_VISIBLE | Style, At.left, At.top,
                                 At.right - At.left, At.bottom - At.top, Parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), GetModuleHandleW(nullptr),
                                 nullptr);
    if (child && Font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return child;
}

// The work area that the box is centred in: the owner's window, or the
// monitor under the mouse.
RECT CentreOf(HWND Owner) {
    RECT r{};
    if (Owner && IsWindowVisible(Owner) && GetWindowRect(Owner, &r)) return r;
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

// Builds the box's controls below Top and returns the client size.
SIZE Populate(HWND Box, const std::wstring& Text, const TLook& Look, HFONT Font, UINT Dpi, int Top) {
    const int margin = ScaleForDpi(kMargin, Dpi);
    const int icon = ScaleForDpi(kIconSize, Dpi);
    const SIZE text =
        TextExtent(Font, Text, ScaleForDpi(kTextWidthMax, Dpi), DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS);
    const int textLeft = margin + icon + ScaleForDpi(kIconGap, Dpi);
    const int bodyHeight = std::max<int>(icon, text.cy);

    HICON image = static_cast<HICON>(LoadImageW(nullptr, Look.Icon, IMAGE_ICON, icon, icon, LR_SHARED));
    HWND iconWindow = Child(Box, L"STATIC", nullptr, SS_ICON | SS_REALSIZECONTROL,
                            {margin, Top + margin, margin + icon, Top + margin + icon}, -1, nullptr);
    SendMessageW(iconWindow, STM_SETICON, reinterpret_cast<WPARAM>(image), 0);
    const int textTop = Top + margin + (bodyHeight - text.cy) / 2;
    Child(Box, L"STATIC", Text.c_str(), SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
          {textLeft, textTop, textLeft + text.cx, textTop + text.cy}, -1, Font);

    int buttonWidth = ScaleForDpi(kButtonWidth, Dpi);
    for (const TButton& b : Look.Buttons)
        buttonWidth = std::max<int>(buttonWidth, TextExtent(Font, b.Caption, 10000, DT_SINGLELINE).cx +
                                                     ScaleForDpi(kButtonPad, Dpi));
    const int count = static_cast<int>(Look.Buttons.size());
    const int gap = ScaleForDpi(kButtonGap, Dpi);
    const int rowWidth = count * buttonWidth + (count - 1) * gap;
    const int width = std::max<int>(textLeft + text.cx + margin, rowWidth + 2 * margin);
    const int buttonTop = Top + margin + bodyHeight + margin;
    const int buttonHeight = ScaleForDpi(kButtonHeight, Dpi);
    int x = (width - rowWidth) / 2;
    for (int i = 0; i < count; ++i, x += buttonWidth + gap) {
        const DWORD style = WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON);
        Child(Box, L"BUTTON", Look.Buttons[static_cast<size_t>(i)].Caption, style,
              {x, buttonTop, x + buttonWidth, buttonTop + buttonHeight}, Look.Buttons[static_cast<size_t>(i)].Id,
              Font);
    }
    return SIZE{width, buttonTop + buttonHeight + margin};
}

// Runs the box's messages until a button answers. A WM_QUIT met here is put
// back for the main loop, and counts as the safe answer.
int RunBox(HWND Box, TState& State) {
    MSG msg;
    while (State.Answer == 0) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            return State.Question ? IDNO : IDOK;
        }
        if (IsDialogMessageW(Box, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return State.Answer;
}

}  // namespace

bool ShowMessageWindow(HWND Owner, const std::string& Text, TMessageKind Kind) {
    RegisterMessageClass();
    const TLook look = LookOf(Kind);
    const std::wstring text = Utf8ToWideForDisplay(Text);
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    const UINT dpi = Owner ? DpiForWindow(Owner) : DpiForPoint(cursor);
    HFONT font = CreateDialogFont(ChooseDialogFont(), dpi);

    TState state;
    state.Question = Kind == TMessageKind::Question;
    state.Caption = look.Caption;
    const bool ownCaption = !SystemCaptionDraws(state.Caption);
    const DWORD style = ownCaption ? kOwnCaptionStyle : kStyle;
    if (ownCaption) {
        LOGFONTW bold{};
        GetObjectW(font, sizeof bold, &bold);
        bold.lfWeight = FW_BOLD;
        state.CaptionFont = CreateFontIndirectW(&bold);
        state.CaptionHeight = ScaleForDpi(kOwnCaptionHeight, dpi);
    }
    HWND box = CreateWindowExW(kExStyle, kMessageWindowClass, look.Caption, style, 0, 0, 0, 0, Owner, nullptr,
                               GetModuleHandleW(nullptr), &state);
    if (!box) {
        DeleteObject(font);
        if (state.CaptionFont) DeleteObject(state.CaptionFont);
        // Better the system's box, however it draws, than no message at all.
        const UINT type = Kind == TMessageKind::Question ? MB_YESNO | MB_ICONQUESTION
                          : Kind == TMessageKind::Error  ? MB_OK | MB_ICONERROR
                                                         : MB_OK | MB_ICONWARNING;
        return MessageBoxW(Owner, text.c_str(), look.Caption, type | MB_TASKMODAL) == (state.Question ? IDYES : IDOK);
    }
    const SIZE client = Populate(box, text, look, font, dpi, state.CaptionHeight);
    const SIZE size = WindowSizeForClient(client.cx, client.cy, style, kExStyle, dpi);
    const RECT around = CentreOf(Owner);
    SetWindowPos(box, HWND_TOP, (around.left + around.right - size.cx) / 2,
                 (around.top + around.bottom - size.cy) / 2, size.cx, size.cy, SWP_NOACTIVATE);

    // Modal: the owner takes no input while the box is up.
    const bool ownerWasEnabled = Owner && IsWindowEnabled(Owner);
    if (ownerWasEnabled) EnableWindow(Owner, FALSE);
    MessageBeep(look.Sound);
    ShowWindow(box, SW_SHOW);
    SetForegroundWindow(box);
    SetFocus(GetDlgItem(box, look.Buttons.front().Id));
    const int answer = RunBox(box, state);
    // The owner is enabled again before the box goes, so that it, and not
    // some other program, becomes the active window.
    if (ownerWasEnabled) EnableWindow(Owner, TRUE);
    DestroyWindow(box);
    if (Owner) SetActiveWindow(Owner);
    DeleteObject(font);
    if (state.CaptionFont) DeleteObject(state.CaptionFont);
    return answer == IDYES || answer == IDOK;
}

}  // namespace sorvane
