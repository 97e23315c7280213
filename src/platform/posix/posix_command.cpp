#include "platform/posix/posix_command.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/ini_file_store.h"
#include "app/stream_ui.h"
#include "platform/posix/iconv_decoder.h"
#include "platform/posix/settings_path.h"
#include "platform/thread_tasks.h"

namespace sorvane {

int RunPosixCommand(int Argc, char** Argv, const std::function<void(TCommandPlatform&)>& AddWindow) {
    // Arguments arrive in the locale's encoding, which is UTF-8 on the systems this build is for.
    const std::vector<std::string> args(Argv + (Argc > 0 ? 1 : 0), Argv + Argc);
    UseTaskThreads();
    TStreamUi ui(std::cerr);
    TIconvDecoder decoder;
    TCommandPlatform platform;
    platform.MakeDefaultStore = [] { return std::make_unique<TIniFileStore>(DefaultSettingsPath()); };
    platform.Ui = &ui;
    platform.Decoder = &decoder;
    platform.Out = &std::cout;
    platform.Err = &std::cerr;
    if (AddWindow) AddWindow(platform);
    return RunCommand(args, platform);
}

}  // namespace sorvane
