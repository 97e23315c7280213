/*
 * Checks the mapped size, the alignment and the release of blocks from TakeLargePages. One test
 * walks a table of sizes around the 8 MB threshold and fills each block; the other looks the block
 * up in the process's own memory map before and after GiveLargePages, which is handed the same
 * byte count the block was taken with.
 */
#include "platform/posix/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace sorvane {
namespace {

constexpr std::size_t kMB = std::size_t{1} << 20;

TEST(LargePagesTest, MapsBigBlocksOnLargePageBoundariesAndWastesAtMostOneMegabyte) {
    struct TCase {
        std::size_t Bytes;
        std::size_t Mapped;
    };
    // For 56800000 bytes, 27 large pages of 2 MB hold 56623104; the remaining 176896 are under 1
    // MB, so they round up to 44 small pages of 4096 (180224 bytes), which gives 56803328.
    const TCase cases[] = {
        {0, 0},
        {1, 1},
        {5685248, 5685248},                 // the records of 10,000 notes: from operator new
        {8 * kMB - 1, 8 * kMB - 1},
        {8 * kMB, 8 * kMB},
        {8 * kMB + 1, 8 * kMB + 4096},      // a sliver past a large page stays small pages
        {9 * kMB - 1, 9 * kMB},
        {9 * kMB, 10 * kMB},                // half a large page takes a whole one
        {56800000, 56803328},               // 100,000 notes
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(LargePagesMapped(c.Bytes), c.Mapped) << c.Bytes;
        char* const block = static_cast<char*>(TakeLargePages(c.Bytes));
        ASSERT_NE(block, nullptr) << c.Bytes;
        if (c.Bytes >= 8 * kMB) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2 * kMB), 0u) << c.Bytes;
        }
        // Zero bytes must still give a non-null block, but it has no last byte to write or read.
        if (c.Bytes > 0) {
            std::memset(block, 0x5a, c.Bytes);
            EXPECT_EQ(block[c.Bytes - 1], 0x5a);
        }
        GiveLargePages(block, c.Bytes);
    }
}

// The range's entry in /proc/self/smaps, empty when it is not mapped.
std::string SmapsEntryOf(const void* Block) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line, entry;
    bool inside = false;
    const auto at = reinterpret_cast<std::uintptr_t>(Block);
    while (std::getline(smaps, line)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
            // Only the first line of an entry parses as two hex addresses, so the next such line
            // ends the entry being collected.
            if (inside) break;
            inside = from <= at && at < to;
        }
        if (inside) entry += line + "\n";
    }
    return entry;
}

bool SystemHasLargePages() { return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good(); }

TEST(LargePagesTest, AsksForLargePagesAndGivesTheWholeMappingBack) {
    const std::size_t bytes = 9 * kMB;
    char* const block = static_cast<char*>(TakeLargePages(bytes));
    ASSERT_NE(block, nullptr);
    // 9 MB are mapped as 10, so this byte lies beyond the requested size, in the rounded-up tail.
    const char* const last = block + LargePagesMapped(bytes) - 1;
    const std::string entry = SmapsEntryOf(block);
    ASSERT_NE(entry.find("VmFlags:"), std::string::npos);
    EXPECT_EQ(SmapsEntryOf(last), entry);
    if (SystemHasLargePages()) {  // "hg": advised for huge pages
        EXPECT_NE(entry.substr(entry.find("VmFlags:")).find(" hg"), std::string::npos) << entry;
    }
    GiveLargePages(block, bytes);
    EXPECT_EQ(SmapsEntryOf(block), "");
    EXPECT_EQ(SmapsEntryOf(last), "");
}

}  // namespace
}  // namespace sorvane
