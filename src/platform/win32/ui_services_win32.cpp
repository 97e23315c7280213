#include "platform/win32/ui_services_win32.h"

#include "platform/win32/wide_string.h"

namespace sorvane {
namespace {

int ShowBox(HWND owner, const std::string& text, const wchar_t* caption, UINT style) {
    const std::wstring wide = Utf8ToWideForDisplay(text);
    // MB_TASKMODAL keeps a box without owner from slipping behind other windows.
    if (!owner) style |= MB_TASKMODAL;
    return MessageBoxW(owner, wide.c_str(), caption, style | MB_SETFOREGROUND);
}

}  // namespace

void TWin32UiServices::Warn(const std::string& text) {
    ShowBox(Owner_, text, L"警告", MB_OK | MB_ICONWARNING);
}

bool TWin32UiServices::AskYesNo(const std::string& text) {
    return ShowBox(Owner_, text, L"確認", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TWin32UiServices::Beep() { MessageBeep(MB_OK); }

void TWin32UiServices::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (Owner_ && IsDialogMessageW(Owner_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TWin32UiServices::ShowError(const std::string& text) { ShowErrorBox(Owner_, text); }

void ShowErrorBox(HWND Owner, const std::string& text) {
    ShowBox(Owner, text, L"エラー", MB_OK | MB_ICONERROR);
}

}  // namespace sorvane
