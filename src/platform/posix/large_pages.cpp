/*
 * Serves big blocks from anonymous mappings and smaller ones from non-throwing operator new, with
 * the byte count alone choosing between them. Nothing is recorded per block, so a block must be
 * given back with the same Bytes it was taken with: the branch and the mapped length are both
 * worked out again from it.
 */
#include "platform/posix/large_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "document/big_blocks.h"

namespace sorvane {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kSmallest = 4 * kLargePage;

std::size_t RoundUp(std::size_t Bytes, std::size_t To) { return (Bytes + To - 1) / To * To; }

bool Mapped(std::size_t Bytes) { return Bytes >= kSmallest; }

}  // namespace

std::size_t LargePagesMapped(std::size_t Bytes) {
    if (!Mapped(Bytes)) return Bytes;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t whole = Bytes / kLargePage * kLargePage;
    const std::size_t rest = Bytes - whole;
    // 9 MB leaves a rest of 1 MB, half a large page, and maps 10 MB; 8.25 MB maps only its 8 MB
    // plus small pages for the rest.
    return rest >= kLargePage / 2 ? whole + kLargePage : whole + RoundUp(rest, page);
}

void* TakeLargePages(std::size_t Bytes) {
    if (!Mapped(Bytes)) return ::operator new(Bytes, std::nothrow);
    const std::size_t size = LargePagesMapped(Bytes);
    // Keeps the sum passed to mmap from wrapping round.
    if (size > SIZE_MAX - kLargePage) return nullptr;
    // Mapped a large page longer than needed, then cut to a 2 MB boundary:
    // the system backs only aligned 2 MB with a large page.
    void* const mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(mapped);
    char* const block = reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(start), kLargePage));
    if (block > start) munmap(start, static_cast<std::size_t>(block - start));
    // Head and tail cuts add up to 2 MB; an already aligned start loses it all here.
    char* const end = start + size + kLargePage;
    if (end > block + size) munmap(block + size, static_cast<std::size_t>(end - (block + size)));
#ifdef MADV_HUGEPAGE
    // Refused (no large pages on this system): the block keeps small pages.
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void GiveLargePages(void* Block, std::size_t Bytes) {
    if (!Mapped(Bytes)) {
        ::operator delete(Block);
    } else {
        munmap(Block, LargePagesMapped(Bytes));
    }
}

void UseLargePages() { SetBlockSource({&TakeLargePages, &GiveLargePages}); }

}  // namespace sorvane
