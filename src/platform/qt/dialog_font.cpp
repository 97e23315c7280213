/*
 * Takes the desktop's general font and replaces its size with kFontHeight in pixels.
 */
#include "platform/qt/dialog_font.h"

#include <QFontDatabase>

#include "app/form.h"

namespace sorvane {

QFont DialogFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(kFontHeight);
    return font;
}

}  // namespace sorvane
