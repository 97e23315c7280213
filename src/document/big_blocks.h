#pragma once
#include <cstddef>

namespace sorvane {

// The few blocks of megabytes a run fills once and keeps to its end (the
// notes' records and their texts). A fresh process pays a page fault for
// every 4 KB page it first touches; a platform with large pages may hand
// such blocks out in those instead. Without a source, blocks come from
// operator new.
struct TBlockSource {
    // nullptr when there is no room
    void* (*Take)(std::size_t Bytes) = nullptr;
    // a block Take gave, with the Bytes it was taken with
    void (*Give)(void* Block, std::size_t Bytes) = nullptr;
};

// Once, before anything is read: a block goes back to the source it came from.
void SetBlockSource(TBlockSource Source);

// Throws std::bad_alloc when there is no room.
void* TakeBigBlock(std::size_t Bytes);
void GiveBigBlock(void* Block, std::size_t Bytes) noexcept;

}  // namespace sorvane
