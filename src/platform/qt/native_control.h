#pragma once
#include <string>

#include "app/control.h"

class QString;
class QWidget;

namespace sorvane {

// The Qt widget for one form entry: a label, a line, a check box, a line
// edit, a fixed or an editable combo box, a push button, the tab widget or
// the status line; nullptr for a page, which is a tab of the tab widget, and
// for the preview's drawing area, which the view makes itself. Captions and
// items come from the entry; the state is set afterwards by the view.
QWidget* CreateNativeControl(const TControl& C, QWidget* Parent);

// Puts the widget where the form has the control, in the dialog's 96-dpi
// pixels (Qt scales them for the screen). A label or a check box whose
// caption needs more room than the layout allowed grows to the right; any
// widget the font makes taller than its rectangle grows evenly above and
// below, so it stays on the line of its neighbours.
void PlaceNativeControl(QWidget* Widget, const TControl& C);

QString ToQString(const std::string& Text);
std::string ToUtf8(const QString& Text);

}  // namespace sorvane
