#include "document/file_io.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "document/read_error.h"

namespace sorvane {

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 inside the program; u8path turns them into the platform's
// own form (UTF-16 on Windows), so any user or folder name works.
fs::path ToPath(const std::string& utf8) { return fs::u8path(utf8); }

std::string TempNameBeside(const fs::path& target) {
    std::random_device rd;
    std::ostringstream name;
    name << '.' << target.filename().u8string() << '.' << std::hex << rd() << rd() << ".tmp";
    return name.str();
}

}  // namespace

bool FileExists(const std::string& Path) {
    std::error_code ec;
    return !Path.empty() && fs::is_regular_file(ToPath(Path), ec);
}

bool DirectoryExists(const std::string& Path) {
    std::error_code ec;
    return !Path.empty() && fs::is_directory(ToPath(Path), ec);
}

std::string ReadFileBytes(const std::string& Path) {
    std::ifstream in(ToPath(Path), std::ios::binary);
    if (!in) throw ReadError(Path, 0, std::string(), std::string(), "\"" + Path + "\" を開けません。");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw ReadError(Path, 0, std::string(), std::string(), "\"" + Path + "\" を読めません。");
    return bytes.str();
}

void ReplaceFileAtomically(const std::string& Path, const std::string& Bytes) {
    const fs::path target = ToPath(Path);
    const fs::path temp = target.parent_path() / fs::u8path(TempNameBeside(target));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw WriteError("\"" + Path + "\" の一時ファイルを作れません。");
        out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            throw WriteError("\"" + Path + "\" に書き込めません。");
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw WriteError("\"" + Path + "\" を置き換えられません: " + ec.message());
    }
}

}  // namespace sorvane
