/*
 * Shows messages and pumps the window queue on behalf of one owner window, which may still be
 * null.
 */
#include "platform/win32/ui_services_win32.h"

#include "platform/win32/message_window.h"

namespace sorvane {

void TWin32UiServices::Warn(const std::string& text) { ShowMessageWindow(Owner_, text, TMessageKind::Warning); }

bool TWin32UiServices::AskYesNo(const std::string& text) {
    return ShowMessageWindow(Owner_, text, TMessageKind::Question);
}

void TWin32UiServices::Beep() { MessageBeep(MB_OK); }

void TWin32UiServices::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PM_REMOVE has already taken the message out, so it is posted anew with its exit
            // code.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // Keyboard moves within the dialog are handled here; a message used up this way must not
        // be dispatched again.
        if (Owner_ && IsDialogMessageW(Owner_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void ShowErrorBox(HWND Owner, const std::string& text) { ShowMessageWindow(Owner, text, TMessageKind::Error); }

}  // namespace sorvane
