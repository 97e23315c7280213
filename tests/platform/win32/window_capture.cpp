/*
 * Copies a window's pixels through a memory bitmap into an RGB image with three bytes per pixel,
 * top row first. The GDI objects are released before a failed copy is reported, so the exception
 * leaves none behind.
 */
#include "window_capture.h"

#include <stdexcept>

namespace sorvane::testing {

TRgbImage CaptureWindow(HWND Window) {
    RECT rect{};
    GetWindowRect(Window, &rect);
    TRgbImage image;
    image.Width = rect.right - rect.left;
    image.Height = rect.bottom - rect.top;
    HDC source = GetWindowDC(Window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.Width;
    info.bmiHeader.biHeight = -image.Height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The former bitmap is kept to be selected again later, since a bitmap cannot be deleted while
    // a device context holds it.
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(memory, 0, 0, image.Width, image.Height, source, 0, 0, SRCCOPY);
    // GDI may batch its calls, so the copy must be finished before the bits are read directly.
    GdiFlush();
    if (copied && bits) {
        const auto* bgra = static_cast<const uint8_t*>(bits);
        image.Pixels.reserve(static_cast<size_t>(image.Width) * image.Height * 3);
        for (int i = 0; i < image.Width * image.Height; ++i) {
            // A pixel lies in memory as blue, green, red and an unused byte, hence offsets 2, 1,
            // 0. Rows of 32-bit pixels need no padding, so one index runs through the whole image.
            image.Pixels.push_back(bgra[i * 4 + 2]);
            image.Pixels.push_back(bgra[i * 4 + 1]);
            image.Pixels.push_back(bgra[i * 4 + 0]);
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(Window, source);
    if (!copied) throw std::runtime_error("the window could not be copied");
    return image;
}

}  // namespace sorvane::testing
