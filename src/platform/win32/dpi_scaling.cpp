/*
 * Finds the system's DPI calls at run time and steps down to older ones where a call is absent or
 * fails. Both DPI queries can end in DpiOfMonitor, which tries shcore, then the screen's device
 * context, then kDesignDpi, so they do not return 0. The queries and WindowSizeForClient keep
 * their looked-up pointers in statics, resolved on first use.
 */
#include "platform/win32/dpi_scaling.h"

namespace sorvane {
namespace {

// shcore's enums, declared here so no Windows 8.1 header is needed.
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kMonitorDpiEffective = 0;

// Null when the module or the export is absent, so callers test the result before calling. A
// module loaded here is not freed, which keeps the stored pointers valid.
template <typename TFunction>
TFunction Lookup(const wchar_t* module, const char* name) {
    HMODULE handle = GetModuleHandleW(module);
    if (!handle) handle = LoadLibraryW(module);  // shcore is not loaded by default
    if (!handle) return nullptr;
    return reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

UINT DpiOfMonitor(HMONITOR monitor) {
    using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpiForMonitor =
        Lookup<TGetDpiForMonitor>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (monitor && getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, kMonitorDpiEffective, &x, &y)) && x)
        return x;
    // The screen's context gives one DPI for the whole desktop, so monitors with different scales
    // are not told apart here.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

void EnableDpiAwareness() {
    using TSetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    if (const auto setContext =
            Lookup<TSetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        // A system can export this function and still refuse v2, so a failure goes on to v1.
        if (setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
        if (setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return;
    }
    using TSetAwareness = HRESULT(WINAPI*)(int);
    if (const auto setAwareness = Lookup<TSetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
        if (SUCCEEDED(setAwareness(kProcessPerMonitorDpiAware))) return;
    }
    using TSetAware = BOOL(WINAPI*)();
    if (const auto setAware = Lookup<TSetAware>(L"user32.dll", "SetProcessDPIAware")) setAware();
}

UINT DpiForWindow(HWND Window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = Lookup<TGetDpiForWindow>(L"user32.dll", "GetDpiForWindow");
    if (getDpiForWindow && Window) {
        const UINT dpi = getDpiForWindow(Window);
        // 0 means the handle was not a valid window.
        if (dpi) return dpi;
    }
    return DpiOfMonitor(MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST));
}

UINT DpiForPoint(POINT Point) {
    return DpiOfMonitor(MonitorFromPoint(Point, MONITOR_DEFAULTTONEAREST));
}

SIZE WindowSizeForClient(int ClientWidth, int ClientHeight, DWORD Style, DWORD ExStyle, UINT Dpi) {
    // The frame grows outward from the origin: with 8 px borders, a 400 px client gets left -8 and
    // right 408, hence a width of 416.
    RECT rect{0, 0, ClientWidth, ClientHeight};
    using TAdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi =
        Lookup<TAdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
    if (!adjustForDpi || !adjustForDpi(&rect, Style, FALSE, ExStyle, Dpi))
        AdjustWindowRectEx(&rect, Style, FALSE, ExStyle);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace sorvane
