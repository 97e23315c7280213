#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "document/native_file.h"

namespace sorvane {

namespace {

struct TMapping {
    void* At = MAP_FAILED;
    std::size_t Size = 0;
    ~TMapping() {
        if (At != MAP_FAILED) ::munmap(At, Size);
    }
};

}  // namespace

bool MapFileBytes(const std::filesystem::path& Path, std::size_t MinBytes, TFileView& Bytes) {
    auto mapping = std::make_shared<TMapping>();
    // never waits on a pipe: only a regular file is mapped
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uintmax_t>(st.st_size) >= MinBytes &&
        static_cast<std::uintmax_t>(st.st_size) <= SIZE_MAX) {
        mapping->Size = static_cast<std::size_t>(st.st_size);
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        flags |= MAP_POPULATE;  // all pages at once from the cache, not a fault each
#endif
        mapping->At = ::mmap(nullptr, mapping->Size, PROT_READ, flags, fd, 0);
    }
    ::close(fd);
    if (mapping->At == MAP_FAILED) return false;
    Bytes.Bytes = std::string_view(static_cast<const char*>(mapping->At), mapping->Size);
    Bytes.Keeper = std::move(mapping);
    return true;
}

}  // namespace sorvane
