#pragma once
#include <memory>
#include <string>

#include "document/notes.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace sorvane::testing {

// A plug-in file written to a temporary folder and loaded as the host would
// hand it over. Lines are joined with CR LF unless the text brings its own.
struct TLoadedDocument {
    TTempDir Dir;
    TRecordingUi Ui;
    TPlatformDecoder Decoder;
    std::unique_ptr<TUtauNotes> Notes;
    std::string Path;

    explicit TLoadedDocument(const std::string& bytes, const std::string& name = "plugin.tmp") {
        Path = Dir.Write(name, bytes);
        Notes = std::make_unique<TUtauNotes>(Ui, Decoder);
        Notes->FilePath = Path;
        Notes->Load();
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
