#include "platform/qt/qt_session.h"

#include <QApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/command.h"
#include "app/form.h"
#include "platform/posix/window_program.h"
#include "platform/qt/dialog_window.h"

namespace sorvane {
namespace {

// What Qt said while it looked for a display ("could not connect to display :7").
QByteArray& DisplayWarnings() {
    static QByteArray warnings;
    return warnings;
}

// Qt ends the process when no platform plug-in can reach the display; the
// user gets what went wrong and the program's own words for it instead.
void ReportUnreachableDisplay(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
    if (Type != QtFatalMsg) {
        DisplayWarnings() += "sorvane: " + Message.toLocal8Bit() + "\n";
        return;
    }
    std::fputs(DisplayWarnings().constData(), stderr);
    std::fputs(NoDisplayMessage(), stderr);
    std::fflush(stderr);
    std::_Exit(kExitUsage);
}

}  // namespace

TQtSession::TQtSession() : App_(), Ui_() {}

TQtSession::~TQtSession() = default;

bool TQtSession::Open() {
    if (App_) return true;
    if (!EnvironmentNamesDisplay()) return false;
    // Qt keeps the arguments for the application's lifetime. The program's
    // own arguments stay out of it: a plug-in file named like a Qt option
    // ("-style") must not be taken as one.
    static int argc = 1;
    static char name[] = "sorvane";
    static char* argv[] = {name, nullptr};
    const QtMessageHandler previous = qInstallMessageHandler(ReportUnreachableDisplay);
    App_ = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    DisplayWarnings().clear();  // a display was found; what was tried before it is no news
    return true;
}

int TQtSession::ShowDialog(TForm1& Form) {
    try {
        TQtDialogWindow window(Form);
        Ui_.SetOwner(&window);
        window.Open();
        const int status = window.RunModal();
        Ui_.SetOwner(nullptr);
        return status;
    } catch (const std::exception& e) {
        Ui_.SetOwner(nullptr);
        Ui_.ShowError(e.what());
        return kExitRefused;
    }
}

}  // namespace sorvane
