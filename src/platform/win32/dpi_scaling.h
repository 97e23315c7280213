#pragma once
#include <windows.h>

namespace sorvane {

// Layout coordinates are pixels at 96 dpi, the dialog's design resolution.
constexpr UINT kDesignDpi = 96;

// Asks for per-monitor DPI awareness with the newest call the system has:
// per-monitor v2, per-monitor v1, the Windows 8.1 shcore call, and at last
// system awareness. Each is looked up at run time, so the program still
// starts on systems without them. Call once, before the first window.
void EnableDpiAwareness();

// The DPI of the monitor that shows the window (of the monitor nearest to the
// point, for a window not yet made); 96 where the system cannot tell.
UINT DpiForWindow(HWND Window);
UINT DpiForPoint(POINT Point);

// A length in 96-dpi pixels at Dpi, rounded to the nearest pixel.
inline int ScaleForDpi(int Px96, UINT Dpi) {
    return MulDiv(Px96, static_cast<int>(Dpi), static_cast<int>(kDesignDpi));
}

// The window size whose client area is ClientWidth x ClientHeight (already
// scaled) for the style at Dpi.
SIZE WindowSizeForClient(int ClientWidth, int ClientHeight, DWORD Style, DWORD ExStyle, UINT Dpi);

}  // namespace sorvane
