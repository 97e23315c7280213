#pragma once
#include <memory>
#include <string>

#include "document/notes.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace sorvane::testing {

// A plug-in file loaded from its bytes, as if from Path in a temporary
// folder: the file itself appears only when the document is saved. Lines
// are joined with CR LF unless the text brings its own.
struct TLoadedDocument {
    TTempDir Dir;
    TRecordingUi Ui;
    TPlatformDecoder Decoder;
    std::unique_ptr<TUtauNotes> Notes;
    std::string Path;

    explicit TLoadedDocument(const std::string& bytes, const std::string& name = "plugin.tmp") {
        Path = Dir.File(name);
        Notes = std::make_unique<TUtauNotes>(Ui, Decoder);
        Notes->FilePath = Path;
        Notes->Load(bytes);
    }
    std::string Saved() {
        Notes->Save();
        return Dir.Read("plugin.tmp");
    }
};

inline std::string CrLf(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

}  // namespace sorvane::testing
