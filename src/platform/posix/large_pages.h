#pragma once
#include <cstddef>

namespace sorvane {

// Blocks from 8 MB up are mapped on their own, 2 MB aligned, and the system
// is asked to back them with large pages (Linux transparent huge pages), so
// a fresh process takes one fault per 2 MB instead of one per 4 KB page.
// Smaller blocks come from operator new. A large page counts whole in the
// resident size from its first touch: a block's last 2 MB take one only when
// it fills half of them, and a smaller block, which the load fills bit by bit
// while it lets go of other memory, keeps small pages that are counted as
// they fill (a voicebank table of 4 MB in large pages raised the peak of a
// 10,000-note run by 2 MB).
void* TakeLargePages(std::size_t Bytes);
void GiveLargePages(void* Block, std::size_t Bytes);
// The bytes a block of Bytes is mapped with (Bytes itself where it comes
// from operator new).
std::size_t LargePagesMapped(std::size_t Bytes);

// Hands the two to the core as its source of big blocks; once, before
// anything is read.
void UseLargePages();

}  // namespace sorvane
