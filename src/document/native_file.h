#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/file_view.h"

namespace sorvane {

// What the program needs of the file system beyond the standard library:
// saves that survive a power cut, the identity of a folder, and locks. Each
// platform layer brings its own implementation.

// A file or folder as the system knows it (device and inode, or volume serial
// and file index): the same for every path and link that leads to it.
struct TFileId {
    std::uint64_t Device = 0;
    std::uint64_t Node = 0;
    bool operator==(const TFileId& Other) const { return Device == Other.Device && Node == Other.Node; }
};

struct TFileIdHash {
    std::size_t operator()(const TFileId& Id) const {
        return static_cast<std::size_t>(Id.Node * 0x9E3779B97F4A7C15ull ^ Id.Device);
    }
};

// Follows links; false when Path cannot be reached.
bool GetFileId(const std::filesystem::path& Path, TFileId& Id);

// A device, a pipe or a socket stands at Path, also where the standard
// library's status shows none: on Windows the reserved names ("NUL", "CON",
// "COM1", and "nul.txt" where the system still maps it to the device) and
// \\.\ device paths. Such a path is never read as a file or replaced.
bool IsDevice(const std::filesystem::path& Path);

// Whether this process may write the existing file Path, as the system would
// decide when it opened it for writing (permission bits on POSIX, the
// read-only attribute on Windows); a file that no one may write counts as
// read-only even for the super user.
bool MayWrite(const std::filesystem::path& Path);

// A temporary file being written beside the file it will replace. It is held
// open while it exists, so a save running at the same time can tell it from
// one that a killed save left behind (RemoveIfAbandoned). Its errors name
// the file it replaces: the user never asked for the hidden one.
class TNewFile {
public:
    // Creates Path, which must not exist yet, to replace Target; throws WriteError.
    TNewFile(const std::filesystem::path& Path, const std::filesystem::path& Target);
    // A file that was not renamed into place is removed.
    ~TNewFile();
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    // Writes the pieces one after the other, handing them all to the system
    // in one call where it takes several buffers at once. Throws WriteError.
    void Write(const std::vector<std::string_view>& Pieces);
    // Gives the file the mode and owner of Target when Target exists (the
    // owner where the process may), makes it lasting on the disk, renames it
    // over Target and makes the rename lasting too. Throws WriteError; Target
    // is then untouched.
    void ReplaceDurably();

private:
    std::filesystem::path Path_;
    std::filesystem::path Target_;
    std::intptr_t Handle_;
    bool Placed_;
};

// Maps the regular file Path into memory, read only, when it holds at least
// MinBytes: its bytes then come from the system's cache without a copy. False
// when it is smaller, no regular file or cannot be mapped; it is then read.
bool MapFileBytes(const std::filesystem::path& Path, std::size_t MinBytes, TFileView& Bytes);

// Removes the temporary file Path unless a running save holds it; false when
// it is in use or cannot be removed.
bool RemoveIfAbandoned(const std::filesystem::path& Path);

// What a lock is taken for. Writing: an exclusive lock on the file Path,
// created when missing. Reading: a lock shared with other readers, and only
// when the file Path exists, since a reader creates nothing; otherwise none
// is held.
enum class TLockUse { Writing, Reading };

// A lock on the file Path, waited for and held until destroyed. Threads and
// processes alike wait for each other, but not for ever: a program that
// holds it longer than Wait makes the constructor throw WriteError naming the
// file. When the lock file cannot be created or opened (a folder without
// write permission), no lock is held: nothing can be written there either.
class TFileLock {
public:
    static constexpr int kWaitMs = 30000;
    explicit TFileLock(const std::filesystem::path& Path, TLockUse Use = TLockUse::Writing, int WaitMs = kWaitMs);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    bool Held() const { return Handle_ != kNoHandle; }

    static constexpr std::intptr_t kNoHandle = -1;

private:
    std::intptr_t Handle_;
};

}  // namespace sorvane
