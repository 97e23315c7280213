#include "platform/win32/native_control.h"

#include <commctrl.h>

#include "platform/win32/dpi_scaling.h"
#include "platform/win32/wide_string.h"

namespace sorvane {
namespace {

struct TNativeClass {
    const wchar_t* ClassName;
    DWORD Style;
    DWORD ExStyle;
};

TNativeClass NativeClassOf(TControlKind Kind) {
    constexpr DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
    switch (Kind) {
        case TControlKind::Label: return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
        case TControlKind::Rule: return {L"STATIC", child | SS_ETCHEDHORZ, 0};
        case TControlKind::CheckBox: return {L"BUTTON", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
        case TControlKind::Edit:
            return {L"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE};
        case TControlKind::KeyList:
            return {L"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
        case TControlKind::PresetCombo:
            return {L"COMBOBOX", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
        case TControlKind::Button: return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case TControlKind::PageControl:
            // Holds the pages' controls as its children, so Tab walks into it.
            // A click on a tab takes the focus, so that Tab goes on into the page.
            return {WC_TABCONTROLW, child | WS_TABSTOP | TCS_FOCUSONBUTTONDOWN, WS_EX_CONTROLPARENT};
        case TControlKind::Status: return {L"STATIC", child | SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX, 0};
        case TControlKind::PaintBox:  // made by the preview canvas
        case TControlKind::Page: break;
    }
    return {nullptr, 0, 0};
}

constexpr int kCheckBoxRoomPx = 20;  // box and gap before a check box's caption, at 96 dpi

bool IsCombo(TControlKind Kind) {
    return Kind == TControlKind::KeyList || Kind == TControlKind::PresetCombo;
}

}  // namespace

HWND CreateNativeControl(const TControl& C, HWND Parent, int Id) {
    const TNativeClass native = NativeClassOf(C.Kind);
    if (!native.ClassName) return nullptr;
    const std::wstring caption = Utf8ToWide(C.Caption);
    return CreateWindowExW(native.ExStyle, native.ClassName, caption.c_str(), native.Style, 0, 0,
                           0, 0, Parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void PlaceNativeControl(HWND Window, const TControl& C, POINT Origin, UINT Dpi) {
    const int left = ScaleForDpi(C.Bounds.Left, Dpi) - Origin.x;
    const int top = ScaleForDpi(C.Bounds.Top, Dpi) - Origin.y;
    const int width = ScaleForDpi(C.Bounds.Width, Dpi);
    const int height = ScaleForDpi(C.Bounds.Height, Dpi);
    if (!IsCombo(C.Kind)) {
        SetWindowPos(Window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A combo box's window height is the opened list's; its closed field
    // takes the item height plus the frame (3 px above and below at 96 dpi).
    SetWindowPos(Window, nullptr, left, top, width, height + ScaleForDpi(C.DropDownHeight, Dpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const int field = height - 2 * ScaleForDpi(3, Dpi);
    SendMessageW(Window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
}

void FitCaption(HWND Window, const TControl& C, HFONT Font, UINT Dpi) {
    if (C.Kind != TControlKind::Label && C.Kind != TControlKind::CheckBox) return;
    const std::wstring caption = Utf8ToWide(C.Caption);
    HDC dc = GetDC(Window);
    HGDIOBJ old = SelectObject(dc, Font);
    SIZE text{0, 0};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(Window, dc);
    // A check box draws its box (13 px at 96 dpi) and a gap before the caption.
    const int needed = text.cx + (C.Kind == TControlKind::CheckBox ? ScaleForDpi(kCheckBoxRoomPx, Dpi) : 0);
    RECT now{};
    GetWindowRect(Window, &now);
    if (needed <= now.right - now.left) return;
    SetWindowPos(Window, nullptr, 0, 0, needed, now.bottom - now.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string WindowText(HWND Window) {
    const int length = GetWindowTextLengthW(Window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(Window, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return WideToUtf8(text);
}

void SetWindowTextUtf8(HWND Window, const std::string& Text) {
    SetWindowTextW(Window, Utf8ToWide(Text).c_str());
}

}  // namespace sorvane
