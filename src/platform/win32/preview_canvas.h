#pragma once
#include <windows.h>

namespace sorvane {

class TForm1;

// The preview page's picture: a child window that draws the form's preview
// scene (TForm1::PreviewScene) antialiased with GDI+ into a back buffer, at
// the window's DPI, with the note under the mouse named in its top right
// corner. The wheel over it scrolls, Ctrl+wheel zooms and the mouse names
// the note under it, each through the form. A click gives it the focus, so
// the wheel comes to it.
//
// Parent is the window it lies in, Id its control id; Form outlives it.
HWND CreatePreviewCanvas(TForm1& Form, HWND Parent, int Id);

// Hands a wheel message that reached the dialog on to the canvas when the
// mouse is over it; false when it is not.
bool PassWheelToCanvas(HWND Canvas, UINT Message, WPARAM W, LPARAM L);

}  // namespace sorvane
