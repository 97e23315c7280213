#pragma once
#include <windows.h>

#include "app/control.h"

namespace sorvane {

// The Win32 window for one entry of the form: a STATIC for labels and rules,
// a BUTTON for check boxes and push buttons, an EDIT, a COMBOBOX (drop-down
// list for the key lists, editable for the preset box), the tab control.
// Pages have no window of their own. Created hidden and without position;
// the view places, fills and shows it. Nullptr for a page.
HWND CreateNativeControl(const TControl& C, HWND Parent, int Id);

// Places the control at Bounds scaled to Dpi, relative to Origin (the parent's
// position in the dialog at that DPI). Combo boxes get their opened height too.
void PlaceNativeControl(HWND Window, const TControl& C, POINT Origin, UINT Dpi);

// Widens a label or check box whose caption, drawn in Font, is wider than
// the room the layout gave it, so that no text is cut off whatever face the
// system had to take. Other controls keep their width.
void FitCaption(HWND Window, const TControl& C, HFONT Font, UINT Dpi);

// The window's text as UTF-8, and setting it from UTF-8.
std::string WindowText(HWND Window);
void SetWindowTextUtf8(HWND Window, const std::string& Text);

}  // namespace sorvane
