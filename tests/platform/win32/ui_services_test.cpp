/*
 * Checks that pumping messages delivers those already waiting, returns when there are none and
 * does not swallow a quit. A window whose procedure counts WM_APP messages in a global shows what
 * was delivered, so tests set the counter to zero before they post.
 */
#include "platform/win32/ui_services_win32.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

int gDelivered = 0;  // the window procedure has no other way to report

LRESULT CALLBACK CountingProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    if (Message == WM_APP) ++gDelivered;
    return DefWindowProcW(Window, Message, W, L);
}

HWND MakeCountingWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SorvaneCountingWindow";
    // The second test registers the same name again; that call fails, and the window is made from
    // the class already there.
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

TEST(Win32UiServices, ProcessMessagesDeliversWhatIsPendingWithoutWaiting) {
    HWND window = MakeCountingWindow();
    ASSERT_NE(nullptr, window);
    gDelivered = 0;
    PostMessageW(window, WM_APP, 0, 0);
    PostMessageW(window, WM_APP, 0, 0);
    TWin32UiServices ui;
    ui.ProcessMessages();
    EXPECT_EQ(2, gDelivered);
    ui.ProcessMessages();  // nothing pending: returns at once
    EXPECT_EQ(2, gDelivered);
    DestroyWindow(window);
}

TEST(Win32UiServices, AQuitMetWhilePumpingIsKeptForTheMainLoop) {
    HWND window = MakeCountingWindow();
    gDelivered = 0;
    // The quit is only noted now; WM_QUIT appears once no posted messages are left, so the pump
    // meets it after the WM_APP.
    PostQuitMessage(3);
    PostMessageW(window, WM_APP, 0, 0);  // Windows hands out the quit after this
    TWin32UiServices ui;
    ui.ProcessMessages();
    EXPECT_EQ(1, gDelivered);
    MSG msg;
    // Taking the quit out also keeps it from later tests on this thread.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
    DestroyWindow(window);
}

}  // namespace
}  // namespace sorvane
