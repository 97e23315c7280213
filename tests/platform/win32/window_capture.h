#pragma once
#include <windows.h>

#include "png_writer.h"

namespace sorvane::testing {

// The window as it is on the screen, frame and caption included.
TRgbImage CaptureWindow(HWND Window);

}  // namespace sorvane::testing
