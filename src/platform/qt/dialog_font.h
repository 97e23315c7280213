#pragma once
#include <QFont>

namespace sorvane {

// The dialog's font: the desktop's own UI font at the height the layout is
// drawn for (the form's 12 px, in Qt's device-independent pixels, which Qt
// scales for the screen). Japanese letters the family lacks come from the
// font that fontconfig puts in for them.
QFont DialogFont();

}  // namespace sorvane
