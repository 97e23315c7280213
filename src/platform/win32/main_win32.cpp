// The Windows program: wide arguments in, UTF-8 inside, the platform's
// services handed to the command, which opens the dialog for a plug-in file.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/command.h"
#include "app/form.h"
#include "document/host_path.h"
#include "platform/win32/console_stream.h"
#include "platform/win32/dialog_window.h"
#include "platform/win32/dpi_scaling.h"
#include "platform/win32/registry_store.h"
#include "platform/thread_tasks.h"
#include "platform/win32/ui_services_win32.h"
#include "platform/win32/wide_string.h"
#include "platform/win32/win32_decoder.h"
#include "platform/win32/wine_paths.h"

namespace sorvane {
namespace {

int ShowDialog(TForm1& Form, TWin32UiServices& Ui) {
    try {
        TDialogWindow window(Form);
        window.Create();
        Ui.SetOwner(window.Handle());
        const int status = window.RunModal();
        Ui.SetOwner(nullptr);
        return status;
    } catch (const std::exception& e) {
        Ui.SetOwner(nullptr);
        ShowErrorBox(nullptr, e.what());
        return kExitRefused;
    }
}

int Run(int argc, wchar_t** argv) {
    // Under Wine a host on Linux or macOS hands over Unix paths.
    if (RunsUnderWine()) SetHostPathResolver(&DosPathUnderWine);
    UseTaskThreads();
    AttachParentConsole();
    TConsoleStream out(STD_OUTPUT_HANDLE);
    TConsoleStream err(STD_ERROR_HANDLE);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        try {
            args.push_back(WideToUtf8(argv[i]));
        } catch (const std::exception& e) {
            err.Stream() << "sorvane: " << e.what() << '\n';
            return kExitUsage;
        }
    }
    TWin32UiServices ui;
    TWin32Decoder decoder;
    TCommandPlatform platform;
    platform.MakeDefaultStore = [] { return std::make_unique<TRegistryStore>(); };
    platform.Ui = &ui;
    platform.Decoder = &decoder;
    platform.Out = &out.Stream();
    platform.Err = &err.Stream();
    // Only the dialog shows windows; a headless run leaves the window DLLs unloaded.
    platform.OpenDisplay = [] {
        EnableDpiAwareness();
        return true;
    };
    platform.ShowDialog = [&ui](TForm1& form) { return ShowDialog(form, ui); };
    // A headless run that is done ends here: the system takes back the
    // document and the task threads at once.
    platform.EndProcess = [&out, &err](int Status) {
        out.Finish();
        err.Finish();
        ExitProcess(static_cast<UINT>(Status));
    };
    return RunCommand(args, platform);
}

}  // namespace
}  // namespace sorvane

int wmain(int argc, wchar_t** argv) { return sorvane::Run(argc, argv); }
