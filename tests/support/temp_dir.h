#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace sorvane::testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends.
class TTempDir {
public:
    TTempDir() {
        std::random_device rd;
        Path = std::filesystem::temp_directory_path() /
               ("sorvane-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(Path);
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    // Writes bytes to a file below the folder (creating subfolders); returns its UTF-8 path.
    std::string Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path p = Path / std::filesystem::u8path(relative);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out << bytes;
        return p.u8string();
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Path / std::filesystem::u8path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string File(const std::string& relative) const {
        return (Path / std::filesystem::u8path(relative)).u8string();
    }

    std::filesystem::path Path;
};

}  // namespace sorvane::testing
