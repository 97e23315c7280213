#pragma once
#include <windows.h>

namespace sorvane {

// What a window class of this program differs in; the rest is the same for all.
struct TWindowClassLook {
    LPCWSTR Cursor = reinterpret_cast<LPCWSTR>(IDC_ARROW);
    HBRUSH Background = nullptr;
    HICON Icon = nullptr;
    HICON SmallIcon = nullptr;
};

// Registers the class once per process; a second call finds it and leaves it.
// False where the system refuses it.
inline bool RegisterWindowClassOnce(LPCWSTR Name, WNDPROC Proc, const TWindowClassLook& Look) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (GetClassInfoExW(instance, Name, &wc)) return true;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, Look.Cursor);
    wc.hIcon = Look.Icon;
    wc.hIconSm = Look.SmallIcon;
    wc.hbrBackground = Look.Background;
    wc.lpszClassName = Name;
    return RegisterClassExW(&wc) != 0;
}

}  // namespace sorvane
