#pragma once
#include <cstddef>

namespace sorvane {

// Blocks from 1 MB up are mapped on their own, 2 MB aligned, and the system
// is asked to back them with large pages (Linux transparent huge pages), so
// a fresh process takes one fault per 2 MB instead of one per 4 KB page.
// Smaller blocks come from operator new. A large page counts whole in the
// resident size: a block's last 2 MB take one only when it fills half of
// them, so a block holds at most 1 MB it does not use.
void* TakeLargePages(std::size_t Bytes);
void GiveLargePages(void* Block, std::size_t Bytes);
// The bytes a block of Bytes is mapped with (Bytes itself where it comes
// from operator new).
std::size_t LargePagesMapped(std::size_t Bytes);

// Hands the two to the core as its source of big blocks; once, before
// anything is read.
void UseLargePages();

}  // namespace sorvane
