/*
 * Maps a disk file read-only and hands out its bytes with a shared keeper, whose last release
 * unmaps them. The bytes are valid only while a keeper lives. On failure the caller's view is left
 * as it was.
 */
#include <windows.h>

#include <cstdint>
#include <memory>

#include "document/native_file.h"

namespace sorvane {

namespace {

struct TMapping {
    void* At = nullptr;
    std::size_t Size = 0;
    ~TMapping() {
        if (At != nullptr) UnmapViewOfFile(At);
    }
};

// The view alone keeps the file's section: the handles go at once.
void* MapWhole(HANDLE File) {
    HANDLE section = CreateFileMappingW(File, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (section == nullptr) return nullptr;
    void* at = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(section);
    return at;
}

}  // namespace

bool MapFileBytes(const std::filesystem::path& Path, std::size_t MinBytes, TFileView& Bytes) {
    auto mapping = std::make_shared<TMapping>();
    HANDLE file = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // a device or a pipe is never mapped
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
        static_cast<std::uint64_t>(size.QuadPart) >= MinBytes &&
        static_cast<std::uint64_t>(size.QuadPart) <= SIZE_MAX) {
        // The size was checked against SIZE_MAX, so the cast loses nothing; in a 32-bit build 5
        // GiB would otherwise turn into 1 GiB.
        mapping->Size = static_cast<std::size_t>(size.QuadPart);
        mapping->At = MapWhole(file);
    }
    CloseHandle(file);
    if (mapping->At == nullptr) return false;
    // Set before the move below, which leaves mapping null.
    Bytes.Bytes = std::string_view(static_cast<const char*>(mapping->At), mapping->Size);
    Bytes.Keeper = std::move(mapping);
    return true;
}

}  // namespace sorvane
