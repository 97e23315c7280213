// Feeds arbitrary bytes to the plug-in loader and, when they load, saves them
// back: no crash, no sanitizer report, no hang, only ReadError for bad input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "document/notes.h"
#include "document/read_error.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"

namespace {

std::string ScratchPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("sorvane-fuzz-" + std::to_string(getpid()) + ".tmp")).string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    sorvane::testing::TRecordingUi ui;
    sorvane::testing::TPlatformDecoder decoder;
    sorvane::TUtauNotes notes(ui, decoder);
    notes.FilePath = path;
    try {
        notes.Load();
        for (int i = 0; i <= notes.Count + 1; ++i) {
            if (sorvane::TUtauNote* n = notes.GetNote(i)) {
                n->GetPreUtterance();
                n->CalcEnvTimes();
            }
        }
        notes.GetPitchAt(0);
        notes.Save();
    } catch (const sorvane::ReadError&) {
        // refused input is the expected outcome for most mutations
    }
    return 0;
}
