/*
 * Forwards large allocations to an optional process-wide source, with operator new and delete as
 * the fallback.
 */
#include "document/big_blocks.h"

#include <new>

namespace sorvane {

namespace {

TBlockSource& Source() {
    static TBlockSource source;
    return source;
}

}  // namespace

// A source lacking either function is dropped whole, so blocks are not taken one way and returned
// another.
void SetBlockSource(TBlockSource Given) { Source() = Given.Take && Given.Give ? Given : TBlockSource{}; }

void* TakeBigBlock(std::size_t Bytes) {
    if (!Source().Take) return ::operator new(Bytes);
    void* const block = Source().Take(Bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void GiveBigBlock(void* Block, std::size_t Bytes) noexcept {
    if (!Block) return;
    if (Source().Give) {
        Source().Give(Block, Bytes);
    } else {
        ::operator delete(Block);
    }
}

}  // namespace sorvane
