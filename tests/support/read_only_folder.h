#pragma once
#ifndef _WIN32
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <filesystem>

namespace sorvane::testing {

// Makes a folder refuse new entries while it lives: mode 0555, and for the
// super user, whom modes do not stop, the immutable flag where the file
// system has one. Refuses() tells whether it worked; the folder is given
// back as it was when the test ends, so it can be removed.
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const std::filesystem::path& Folder) : Folder_(Folder) {
        struct stat st;
        if (::stat(Folder_.c_str(), &st) == 0) Mode_ = st.st_mode & 07777;
        ::chmod(Folder_.c_str(), 0555);
#ifdef __linux__
        if (::geteuid() == 0) SetImmutable(true);
#endif
    }
    ~TReadOnlyFolder() {
#ifdef __linux__
        if (Immutable_) SetImmutable(false);
#endif
        ::chmod(Folder_.c_str(), Mode_);
    }
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

    // Whether a file can no longer be made in the folder.
    bool Refuses() const {
        const std::filesystem::path probe = Folder_ / "probe-of-a-read-only-folder";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
#ifdef __linux__
    void SetImmutable(bool On) {
        const int fd = ::open(Folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = On ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) Immutable_ = On;
        }
        ::close(fd);
    }
    bool Immutable_ = false;
#endif
    std::filesystem::path Folder_;
    mode_t Mode_ = 0755;
};

}  // namespace sorvane::testing
#endif
