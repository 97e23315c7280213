// The Linux program with its Qt window. sorvane starts it in its own place
// for the dialog, with the same command line, so it runs every form of the
// command as sorvane does; only the dialog needs it.
#include "platform/posix/posix_command.h"
#include "platform/qt/qt_session.h"

int main(int argc, char** argv) {
    sorvane::TQtSession window;
    return sorvane::RunPosixCommand(argc, argv, [&window](sorvane::TCommandPlatform& platform) {
        platform.OpenDisplay = [&window] { return window.Open(); };
        platform.ShowDialog = [&window](sorvane::TForm1& form) { return window.ShowDialog(form); };
        platform.Ui = &window.Ui();
    });
}
