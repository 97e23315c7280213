#pragma once
#include <memory>

#include "platform/qt/ui_services_qt.h"

class QApplication;

namespace sorvane {

class TForm1;

// The window system of one run of the Linux program, connected only when the
// dialog is to be shown (the headless commands never touch it).
class TQtSession {
public:
    TQtSession();
    ~TQtSession();
    TQtSession(const TQtSession&) = delete;
    TQtSession& operator=(const TQtSession&) = delete;

    // Connects to the display Qt picks (Wayland or X11, or what
    // QT_QPA_PLATFORM names). False when the environment names no display.
    // A display that is named but cannot be reached ends the program with
    // NoDisplayMessage() and exit status 2, before anything is touched.
    bool Open();
    // Shows the dialog for Form until the form asks to close; 0, or 1 when
    // the window could not be made (the reason is shown).
    int ShowDialog(TForm1& Form);
    // The message boxes; usable once Open has succeeded.
    TQtUiServices& Ui() { return Ui_; }

private:
    std::unique_ptr<QApplication> App_;
    TQtUiServices Ui_;
};

}  // namespace sorvane
