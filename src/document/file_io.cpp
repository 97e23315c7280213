#include "document/file_io.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <new>
#include <system_error>

#include "document/native_file.h"
#include "document/read_error.h"

namespace sorvane {

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 inside the program; u8path turns them into the platform's
// own form (UTF-16 on Windows), so any user or folder name works.
fs::path ToPath(const std::string& utf8) { return fs::u8path(utf8); }

constexpr int kMaxLinkHops = 40;  // as the systems allow when they resolve a path

// A save replaces the file at the end of a chain of links and keeps the links.
fs::path FollowLinks(const fs::path& Path, const std::string& Shown) {
    fs::path p = Path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) return p;
        const fs::path next = fs::read_symlink(p, ec);
        if (ec) throw WriteError("\"" + Shown + "\" のリンク先を読めません: " + ec.message());
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    throw WriteError("\"" + Shown + "\" のリンクが循環しています。");
}

// Temporary files of one target share a short prefix made from its name, so
// a later save of the same file finds what a killed save left behind, and a
// long file name still leaves room for the temporary name.
std::string TempPrefix(const fs::path& Target) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : Target.filename().u8string()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[40];
    std::snprintf(text, sizeof text, ".sorvane-%016llx-", static_cast<unsigned long long>(hash));
    return text;
}

constexpr const char* kTempSuffix = ".tmp";

bool IsHex(const std::string& Text) {
    return !Text.empty() && Text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// NAME's temporary files: ours, and ".NAME.<hex>.tmp" as earlier versions
// named them, which nobody removed.
bool IsTemporaryOf(const std::string& Name, const std::string& Prefix, const std::string& Target) {
    const std::size_t suffix = std::char_traits<char>::length(kTempSuffix);
    if (Name.size() <= suffix || Name.compare(Name.size() - suffix, suffix, kTempSuffix) != 0) return false;
    const std::string stem = Name.substr(0, Name.size() - suffix);
    if (stem.size() > Prefix.size() && stem.compare(0, Prefix.size(), Prefix) == 0) return true;
    const std::string legacy = "." + Target + ".";
    return stem.size() > legacy.size() && stem.compare(0, legacy.size(), legacy) == 0 &&
           IsHex(stem.substr(legacy.size()));
}

void RemoveAbandonedTemporaries(const fs::path& Target, const std::string& Prefix) {
    const fs::path folder = Target.parent_path();
    const std::string target = Target.filename().u8string();
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (IsTemporaryOf(it->path().filename().u8string(), Prefix, target)) RemoveIfAbandoned(it->path());
    }
}

// A folder, a pipe, a device: also a device whose status shows nothing.
bool IsSpecial(const fs::path& Path, const fs::file_status& Status) {
    return (fs::exists(Status) && !fs::is_regular_file(Status)) || IsDevice(Path);
}

std::string RandomHex() {
    std::random_device rd;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(rd()));
    return text;
}

}  // namespace

bool FileExists(const std::string& Path) {
    std::error_code ec;
    return !Path.empty() && fs::is_regular_file(ToPath(Path), ec);
}

std::string ReadFileBytes(const std::string& Path) {
    std::ifstream in(ToPath(Path), std::ios::binary);
    if (!in) throw ReadError(Path, 0, std::string(), std::string(), "\"" + Path + "\" を開けません。");
    // Read straight into a string of the file's size: a stream buffer that
    // doubles as it fills and is copied at the end would hold the file
    // three times over at its peak. A read this large goes from the system
    // into the string without a copy between; what the file gained since
    // its size was taken (or all of it, where no size is known) follows in
    // chunks.
    std::string bytes;
    try {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(ToPath(Path), ec);
        if (!ec && size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            bytes.resize(static_cast<std::size_t>(in.gcount()));
        }
        char chunk[1 << 16];
        while (in && (in.read(chunk, sizeof chunk) || in.gcount() > 0))
            bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    } catch (const std::bad_alloc&) {
        throw ReadError(Path, 0, std::string(), std::string(), "\"" + Path + "\" を読むためのメモリが足りません。");
    }
    if (in.bad()) throw ReadError(Path, 0, std::string(), std::string(), "\"" + Path + "\" を読めません。");
    return bytes;
}

TFileView ReadFileView(const std::string& Path, std::size_t MapFrom) {
    TFileView bytes;
    if (MapFileBytes(ToPath(Path), MapFrom, bytes)) return bytes;
    auto read = std::make_shared<const std::string>(ReadFileBytes(Path));
    bytes.Bytes = *read;
    bytes.Keeper = std::move(read);
    return bytes;
}

bool IsSpecialFile(const std::string& Path) {
    if (Path.empty()) return false;
    std::error_code ec;
    const fs::file_status status = fs::status(ToPath(Path), ec);
    return IsSpecial(ToPath(Path), status);
}

void ReplaceFileAtomically(const std::string& Path, const std::string& Bytes) {
    ReplaceFileAtomically(Path, std::vector<std::string_view>{Bytes});
}

void ReplaceFileAtomically(const std::string& Path, const std::vector<std::string_view>& Pieces) {
    const fs::path target = FollowLinks(ToPath(Path), Path);
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (IsSpecial(target, status))
        throw WriteError("\"" + Path + "\" は通常のファイルではないので書き換えません。");
    if (fs::exists(status) && !MayWrite(target)) throw WriteError("\"" + Path + "\" には書き込みが許可されていません。");
    // Otherwise the user would read the name of a hidden temporary file
    // that was never made instead of the file asked for.
    const fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec))
        throw WriteError("\"" + Path + "\" を作れません: フォルダ \"" + folder.u8string() + "\" がありません。");
    const std::string prefix = TempPrefix(target);
    RemoveAbandonedTemporaries(target, prefix);
    TNewFile temp(target.parent_path() / fs::u8path(prefix + RandomHex() + kTempSuffix), target);
    temp.Write(Pieces);
    temp.ReplaceDurably();
}

std::string LinkTarget(const std::string& Path) { return FollowLinks(ToPath(Path), Path).u8string(); }

std::string TemporaryPrefixFor(const std::string& Path) { return TempPrefix(ToPath(Path)); }

}  // namespace sorvane
