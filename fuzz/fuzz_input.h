#pragma once
// A document on the fuzz input, loaded from the bytes themselves: no file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "document/notes.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"

namespace sorvane::fuzzing {

// A document on the fuzz input, not yet loaded; Load() reads the input.
struct TFuzzDocument {
    TFuzzDocument(const std::uint8_t* data, std::size_t size, const char* target)
        : Input(reinterpret_cast<const char*>(data), size), Notes(Ui, Decoder) {
        Notes.FilePath = std::string("fuzz-") + target + ".tmp";  // names the input in messages
    }
    int Load() { return Notes.Load(Input); }
    std::string Input;
    testing::TRecordingUi Ui;
    testing::TPlatformDecoder Decoder;
    TUtauNotes Notes;
};

// What the program writes (Bytes, as Save would) must never hold nan or inf.
// Headers and pitch-bend lines handed back exactly as read are the host's own
// bytes and may hold anything.
inline void TrapOnNanOrInf(const TUtauNotes& Notes, const std::string& Bytes) {
    // the byte-order mark of a UTF-8 file stands before the first header
    const bool bom = Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream in(bom ? Bytes.substr(3) : Bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("nan") == std::string::npos && line.find("inf") == std::string::npos) continue;
        bool asRead = line.rfind("[", 0) == 0;
        for (int i = 1; !asRead && i <= Notes.Count; ++i) {
            const TUtauNote& n = *Notes.GetNote(i);
            asRead = !n.Portamento.Rebuilt && (line == n.RawPBW() || line == n.RawPBY() || line == n.RawPBS() || line == n.RawPBM());
        }
        if (!asRead) __builtin_trap();
    }
}

}  // namespace sorvane::fuzzing
