/*
 * Checks the DPI helpers against the running system and against fixed numbers. The awareness test
 * switches the process over and then asks Windows for the result, while the scaling cases are
 * plain arithmetic. The window test sets only lower bounds, since frame and caption sizes come
 * from the system.
 */
#include "platform/win32/dpi_scaling.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(DpiScaling, TheProcessBecomesPerMonitorAware) {
    EnableDpiAwareness();
    using TGetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using TGetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    // Looked up at run time, so a Windows without these exports skips the test instead of failing
    // to start it.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto getContext = reinterpret_cast<TGetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto getAwareness = reinterpret_cast<TGetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (!getContext || !getAwareness) GTEST_SKIP() << "a system without per-monitor DPI";
    EXPECT_EQ(DPI_AWARENESS_PER_MONITOR_AWARE, getAwareness(getContext()));
}

struct TScaleCase {
    int Px96;
    UINT Dpi;
    int Scaled;
};

class ScaleForDpiRounds : public ::testing::TestWithParam<TScaleCase> {};

TEST_P(ScaleForDpiRounds, ToTheNearestPixel) {
    EXPECT_EQ(GetParam().Scaled, ScaleForDpi(GetParam().Px96, GetParam().Dpi));
}

// 533 at 144 DPI is 799.5 and becomes 800; 13 at 120 DPI is 16.25 and becomes 16.
INSTANTIATE_TEST_SUITE_P(Cases, ScaleForDpiRounds,
                         ::testing::Values(TScaleCase{406, 96, 406}, TScaleCase{406, 144, 609},
                                           TScaleCase{533, 144, 800}, TScaleCase{13, 120, 16},
                                           TScaleCase{533, 192, 1066}, TScaleCase{-12, 144, -18}));

TEST(DpiScaling, TheWindowAroundAClientAreaIsLarger) {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const SIZE size = WindowSizeForClient(406, 533, style, WS_EX_DLGMODALFRAME, 96);
    EXPECT_GT(size.cx, 406);
    EXPECT_GT(size.cy, 533 + 10) << "room for the caption";
}

}  // namespace
}  // namespace sorvane
