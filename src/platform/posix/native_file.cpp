#include "document/native_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "document/read_error.h"

namespace sorvane {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& Path) { return "\"" + Path.u8string() + "\""; }

[[noreturn]] void Fail(const std::string& What, int Error) {
    throw WriteError(What + ": " + std::strerror(Error));
}

int LockRetrying(int Fd, int Operation) {
    int r;
    do {
        r = ::flock(Fd, Operation);
    } while (r != 0 && errno == EINTR);
    return r;
}

// A folder's entries are lasting only once the folder itself is synced.
// Some file systems cannot sync a folder; the rename has happened all the same.
void SyncFolderOf(const fs::path& File) {
    const fs::path folder = File.has_parent_path() ? File.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool GetFileId(const fs::path& Path, TFileId& Id) {
    struct stat st;
    if (::stat(Path.c_str(), &st) != 0) return false;
    Id.Device = static_cast<std::uint64_t>(st.st_dev);
    Id.Node = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool IsDevice(const fs::path& Path) {
    struct stat st;
    if (::stat(Path.c_str(), &st) != 0) return false;
    return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

// A file without any write permission is read-only for everyone, the super
// user included, as a read-only file is on Windows.
bool MayWrite(const fs::path& Path) {
    struct stat st;
    return ::access(Path.c_str(), W_OK) == 0 && ::stat(Path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0;
}

TNewFile::TNewFile(const fs::path& Path, const fs::path& Target)
    : Path_(Path), Target_(Target), Handle_(-1), Placed_(false) {
    const std::string cannotCreate = Quoted(Target) + " を保存できません: フォルダ " +
                                     Quoted(Path.has_parent_path() ? Path.parent_path() : fs::path(".")) +
                                     " にファイルを作れません";
    // Private until it takes over the mode of the file it replaces.
    const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) Fail(cannotCreate, errno);
    Handle_ = fd;
    // Held for its whole life; a save that finds it can then leave it alone.
    // Between open and flock another save may have taken it for abandoned.
    struct stat st;
    if (LockRetrying(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        const int error = errno;
        ::close(fd);
        Handle_ = -1;
        Fail(cannotCreate, error != 0 ? error : EAGAIN);
    }
}

TNewFile::~TNewFile() {
    if (Handle_ >= 0) {
        if (!Placed_) ::unlink(Path_.c_str());
        ::close(static_cast<int>(Handle_));
    }
}

void TNewFile::Write(const std::vector<std::string_view>& Pieces) {
    const int fd = static_cast<int>(Handle_);
    std::vector<iovec> rest;
    rest.reserve(Pieces.size());
    for (const std::string_view piece : Pieces) {
        if (!piece.empty()) rest.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    // A short write leaves the rest of its piece and the pieces after it.
    std::size_t first = 0;
    while (first < rest.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(rest.size() - first, IOV_MAX));
        const ssize_t n = ::writev(fd, rest.data() + first, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(Quoted(Target_) + " を書き込めません", n < 0 ? errno : ENOSPC);
        std::size_t written = static_cast<std::size_t>(n);
        while (first < rest.size() && written >= rest[first].iov_len) written -= rest[first++].iov_len;
        if (written > 0) {
            rest[first].iov_base = static_cast<char*>(rest[first].iov_base) + written;
            rest[first].iov_len -= written;
        }
    }
}

void TNewFile::ReplaceDurably() {
    const fs::path& Target = Target_;
    const int fd = static_cast<int>(Handle_);
    struct stat target;
    if (::stat(Target.c_str(), &target) == 0) {
        // The owner can be kept only by a process allowed to give files away;
        // anyone may keep the group they belong to. Neither failure matters.
        const bool ownerKept = ::fchown(fd, target.st_uid, target.st_gid) == 0;
        if (!ownerKept && ::fchown(fd, static_cast<uid_t>(-1), target.st_gid) != 0) {
            // a group the process is not in: the file keeps the process's own
        }
        if (::fchmod(fd, target.st_mode & 07777) != 0) Fail(Quoted(Target) + " の許可を移せません", errno);
    } else {
        // A new file gets what the user's umask allows, as any created file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0) Fail(Quoted(Target) + " の許可を設定できません", errno);
    }
    if (::fsync(fd) != 0) Fail(Quoted(Target) + " をディスクに書き込めません", errno);
    if (::rename(Path_.c_str(), Target.c_str()) != 0) Fail(Quoted(Target) + " を置き換えられません", errno);
    Placed_ = true;
    SyncFolderOf(Target);
}

bool RemoveIfAbandoned(const fs::path& Path) {
    const int fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held, named;
    if (LockRetrying(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(Path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino && S_ISREG(held.st_mode)) {
        removed = ::unlink(Path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

TFileLock::TFileLock(const fs::path& Path, TLockUse Use, int WaitMs) : Handle_(kNoHandle) {
    const bool writing = Use == TLockUse::Writing;
    const int fd = writing ? ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666)
                           : ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    constexpr int kPollMs = 10;
    for (int waited = 0; LockRetrying(fd, (writing ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0; waited += kPollMs) {
        const int error = errno;
        if (error != EWOULDBLOCK || waited >= WaitMs) {
            ::close(fd);
            if (error != EWOULDBLOCK) return;  // a file system without locks
            throw WriteError(Quoted(Path) + " を他のプログラムが使い続けています。しばらくしてからやり直してください。");
        }
        ::usleep(kPollMs * 1000);
    }
    Handle_ = fd;
}

TFileLock::~TFileLock() {
    if (Handle_ != kNoHandle) ::close(static_cast<int>(Handle_));  // closing releases the lock
}

}  // namespace sorvane
