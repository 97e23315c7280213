#include "document/native_file.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/read_error.h"
#include "platform/win32/system_error.h"

namespace sorvane {

namespace fs = std::filesystem;

namespace {

HANDLE AsHandle(std::intptr_t Handle) { return reinterpret_cast<HANDLE>(Handle); }

std::string Quoted(const fs::path& Path) { return "\"" + Path.u8string() + "\""; }

[[noreturn]] void Fail(const std::string& What) {
    const DWORD error = GetLastError();
    throw WriteError(What + DescribeSystemError(error));
}

// Renames the open file in place; its handle is never let go, so no other
// save can take it for abandoned between writing and renaming.
bool RenameByHandle(HANDLE File, const fs::path& Target) {
    const std::wstring name = Target.wstring();
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.c_str(), name.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(File, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

// A file that another program has open without sharing its deletion (a
// reader of the store that came before its lock file, a virus scanner, an
// editor's preview) cannot be replaced until it is closed; such programs
// let go within moments, so the replace is tried again for a while before
// the save is refused. Returns Replace's last result, its error kept.
template <class TReplace>
bool WhileTargetBusy(const TReplace& Replace) {
    constexpr DWORD kWaitMs = 2000;
    constexpr DWORD kPollMs = 10;
    for (DWORD waited = 0;; waited += kPollMs) {
        if (Replace()) return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || waited >= kWaitMs) return false;
        Sleep(kPollMs);
    }
}

}  // namespace

bool GetFileId(const fs::path& Path, TFileId& Id) {
    const HANDLE h = CreateFileW(Path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok) return false;
    Id.Device = info.dwVolumeSerialNumber;
    Id.Node = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

// The standard library asks for a file's attributes, which a device does
// not have: "NUL" looks like a missing file. The system's own reading of the
// name says more. A reserved name, in any folder and with any extension
// where the system still maps that to the device, becomes \\.\NAME; what
// is left is opened (without any access, so nothing is read or claimed) and
// asked what it is.
bool IsDevice(const fs::path& Path) {
    if (Path.empty()) return false;
    const DWORD size = GetFullPathNameW(Path.c_str(), 0, nullptr, nullptr);
    if (size > 0) {
        std::wstring full(size, L'\0');
        full.resize(GetFullPathNameW(Path.c_str(), size, full.data(), nullptr));
        if (full.rfind(L"\\\\.\\", 0) == 0 && full.find(L'\\', 4) == std::wstring::npos) return true;
    }
    const HANDLE h = CreateFileW(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    return type != FILE_TYPE_DISK;
}

bool MayWrite(const fs::path& Path) {
    const DWORD attributes = GetFileAttributesW(Path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

TNewFile::TNewFile(const fs::path& Path, const fs::path& Target)
    : Path_(Path), Target_(Target), Handle_(TFileLock::kNoHandle), Placed_(false) {
    // Not shared: while it is open no other save can remove it.
    const HANDLE h = CreateFileW(Path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE)
        Fail(Quoted(Target) + " を保存できません: フォルダ " +
             Quoted(Path.has_parent_path() ? Path.parent_path() : fs::path(".")) + " にファイルを作れません");
    Handle_ = reinterpret_cast<std::intptr_t>(h);
}

TNewFile::~TNewFile() {
    if (Handle_ == TFileLock::kNoHandle) return;
    CloseHandle(AsHandle(Handle_));
    if (!Placed_) DeleteFileW(Path_.c_str());
}

void TNewFile::Write(const std::vector<std::string_view>& Pieces) {
    // WriteFile takes one buffer: several pieces are joined first.
    std::string joined;
    if (Pieces.size() > 1) {
        std::size_t size = 0;
        for (const std::string_view piece : Pieces) size += piece.size();
        joined.reserve(size);
        for (const std::string_view piece : Pieces) joined.append(piece);
    }
    const std::string_view Bytes = Pieces.size() == 1 ? Pieces[0] : std::string_view(joined);
    std::size_t done = 0;
    while (done < Bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(Bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(AsHandle(Handle_), Bytes.data() + done, chunk, &written, nullptr) || written == 0)
            Fail(Quoted(Target_) + " を書き込めません");
        done += written;
    }
}

void TNewFile::ReplaceDurably() {
    const fs::path& Target = Target_;
    const HANDLE h = AsHandle(Handle_);
    // Hidden, archive and the like come over; read-only files are refused
    // before anything is written.
    const DWORD attributes = GetFileAttributesW(Target.c_str());
    const DWORD kept = attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NORMAL);
    if (attributes != INVALID_FILE_ATTRIBUTES && kept != 0) {
        FILE_BASIC_INFO basic = {};  // times of 0 stay as they are
        basic.FileAttributes = kept;
        SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
    }
    if (!FlushFileBuffers(h)) Fail(Quoted(Target) + " をディスクに書き込めません");
    if (WhileTargetBusy([&] { return RenameByHandle(h, Target); })) {
        Placed_ = true;
        return;
    }
    // Systems without renaming by handle: close, then move with write-through.
    CloseHandle(h);
    Handle_ = TFileLock::kNoHandle;
    if (!WhileTargetBusy([&] {
            return MoveFileExW(Path_.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        })) {
        const DWORD error = GetLastError();
        DeleteFileW(Path_.c_str());
        throw WriteError(Quoted(Target) + " を置き換えられません" + DescribeSystemError(error));
    }
    Placed_ = true;
}

bool RemoveIfAbandoned(const fs::path& Path) { return DeleteFileW(Path.c_str()) != 0; }

TFileLock::TFileLock(const fs::path& Path, TLockUse Use, int WaitMs) : Handle_(kNoHandle) {
    const bool writing = Use == TLockUse::Writing;
    const HANDLE h = CreateFileW(Path.c_str(), writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 writing ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const DWORD flags = (writing ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
    constexpr int kPollMs = 10;
    for (int waited = 0;; waited += kPollMs) {
        OVERLAPPED at = {};
        if (LockFileEx(h, flags, 0, 1, 0, &at)) break;
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            CloseHandle(h);
            return;  // a file system without locks
        }
        if (waited >= WaitMs) {
            CloseHandle(h);
            throw WriteError(Quoted(Path) + " を他のプログラムが使い続けています。しばらくしてからやり直してください。");
        }
        Sleep(kPollMs);
    }
    Handle_ = reinterpret_cast<std::intptr_t>(h);
}

TFileLock::~TFileLock() {
    if (Handle_ == kNoHandle) return;
    OVERLAPPED at = {};
    UnlockFileEx(AsHandle(Handle_), 0, 1, 0, &at);
    CloseHandle(AsHandle(Handle_));
}

}  // namespace sorvane
