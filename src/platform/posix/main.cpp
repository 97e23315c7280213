// The program's entry on Linux and other systems without a registry. Every
// command runs here without a window toolkit; the dialog, where the build
// has one, is handed to the window program beside this one.
#include "platform/posix/posix_command.h"
#ifdef SORVANE_WINDOW
#include "platform/posix/window_program.h"
#endif

int main(int argc, char** argv) {
#ifdef SORVANE_WINDOW
    return sorvane::RunPosixCommand(argc, argv, [argc, argv](sorvane::TCommandPlatform& platform) {
        // Called where the dialog would open, after the command line and the
        // store were checked and before anything is read or written.
        platform.OpenDisplay = [argc, argv]() -> bool {
            if (!sorvane::EnvironmentNamesDisplay()) return false;
            sorvane::StartWindowProgram(argc, argv);
        };
    });
#else
    return sorvane::RunPosixCommand(argc, argv, nullptr);
#endif
}
