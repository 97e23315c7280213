#pragma once
// The shared corpus of real host files lies beside the project on the
// developers' machines (or where SORVANE_CORPUS says); a clone without it
// skips the checks that read it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/file_io.h"

namespace sorvane::testing {

// The corpus folder, or an empty path when it is not on this machine.
inline std::filesystem::path CorpusRoot() {
    namespace fs = std::filesystem;
    const char* env = std::getenv("SORVANE_CORPUS");
    const fs::path root =
        env != nullptr ? fs::u8path(env) : fs::u8path(SORVANE_FIXTURES) / ".." / ".." / ".." / "shared" / "corpus";
    return fs::exists(root / "plugin" / "generated" / "MANIFEST.tsv") ? root : fs::path();
}

// The rows of plugin/generated/MANIFEST.tsv after its heading, split at tabs.
inline std::vector<std::vector<std::string>> CorpusManifest(const std::filesystem::path& Root) {
    std::ifstream manifest(Root / "plugin" / "generated" / "MANIFEST.tsv");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        std::vector<std::string> cols;
        std::stringstream in(line);
        for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
        rows.push_back(cols);
    }
    return rows;
}

// A generated plug-in file with its VoiceDir pointing into the corpus; only
// that line is changed, as bytes.
inline std::string CorpusPluginFile(const std::filesystem::path& Root, const std::string& Name) {
    std::string bytes = ReadFileBytes((Root / "plugin" / "generated" / Name).u8string());
    const std::size_t at = bytes.find("VoiceDir=@CORPUS@");
    if (at != std::string::npos) bytes.replace(at + 9, 8, Root.lexically_normal().u8string());
    return bytes;
}

}  // namespace sorvane::testing
