// The program's entry on Linux and other systems without a registry: the
// command with the settings file in the user's configuration folder and,
// where the build has it, the Qt window for the dialog.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/ini_file_store.h"
#include "app/stream_ui.h"
#include "platform/posix/iconv_decoder.h"
#include "platform/posix/settings_path.h"
#ifdef SORVANE_WINDOW
#include "platform/qt/qt_session.h"
#endif

int main(int argc, char** argv) {
    // Arguments arrive in the locale's encoding, which is UTF-8 on the systems this build is for.
    const std::vector<std::string> args(argv + 1, argv + argc);
    sorvane::TStreamUi ui(std::cerr);
    sorvane::TIconvDecoder decoder;
    sorvane::TCommandPlatform platform;
    platform.MakeDefaultStore = [] { return std::make_unique<sorvane::TIniFileStore>(sorvane::DefaultSettingsPath()); };
    platform.Ui = &ui;
    platform.Decoder = &decoder;
    platform.Out = &std::cout;
    platform.Err = &std::cerr;
#ifdef SORVANE_WINDOW
    sorvane::TQtSession window;
    platform.OpenDisplay = [&window] { return window.Open(); };
    platform.ShowDialog = [&window](sorvane::TForm1& form) { return window.ShowDialog(form); };
    platform.Ui = &window.Ui();
#endif
    return sorvane::RunCommand(args, platform);
}
