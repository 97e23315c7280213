#pragma once
// The fuzz input as a plug-in file on disk, where the loader reads it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "document/notes.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"

namespace sorvane::fuzzing {

// One scratch file per process and target, rewritten for every input.
inline std::string WriteInput(const std::uint8_t* data, std::size_t size, const char* target) {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     (std::string("sorvane-") + target + "-" + std::to_string(getpid()) + ".tmp"))
                                        .string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// A document on the fuzz input, not yet loaded.
struct TFuzzDocument {
    TFuzzDocument(const std::uint8_t* data, std::size_t size, const char* target) : Notes(Ui, Decoder) {
        Notes.FilePath = WriteInput(data, size, target);
    }
    testing::TRecordingUi Ui;
    testing::TPlatformDecoder Decoder;
    TUtauNotes Notes;
};

// What the program wrote must never hold nan or inf. Headers and pitch-bend
// lines handed back exactly as read are the host's own bytes and may hold
// anything.
inline void TrapOnNanOrInf(const TUtauNotes& Notes) {
    std::ifstream in(Notes.FilePath, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("nan") == std::string::npos && line.find("inf") == std::string::npos) continue;
        bool asRead = line.rfind("[", 0) == 0;
        for (int i = 1; !asRead && i <= Notes.Count; ++i) {
            const TUtauNote& n = *Notes.GetNote(i);
            asRead = !n.Portamento.Rebuilt && (line == n.RawPBW || line == n.RawPBY || line == n.RawPBS || line == n.RawPBM);
        }
        if (!asRead) __builtin_trap();
    }
}

}  // namespace sorvane::fuzzing
