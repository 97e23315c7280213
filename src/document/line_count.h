#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sorvane {

// The high bit of every byte of W that equals C, and only of those.
inline std::uint64_t BytesEqualExact(std::uint64_t w, char c) {
    constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t x = w ^ (0x0101010101010101ull * static_cast<unsigned char>(c));
    return ~(((x & kLows) + kLows) | x | kLows);
}

// How many of the eight bytes have their high bit set in Marks (only high
// bits set): the multiply sums the bytes into the top one.
inline unsigned MarkedBytes(std::uint64_t marks) {
    return static_cast<unsigned>(((marks >> 7) * 0x0101010101010101ull) >> 56);
}

// How many lines ForEachLine finds in Bytes (every LF, every CR not before
// an LF, and a last line without a break), eight bytes at a time: a loader
// can place a piece's lines before it parses them.
inline std::size_t CountLines(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    std::size_t breaks = 0;
    bool crBefore = false;  // the byte before p is a CR
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        w = __builtin_bswap64(w);  // each byte's next one a byte higher, as the CR LF test takes it
#endif
        const std::uint64_t lf = BytesEqualExact(w, '\n');
        const std::uint64_t cr = BytesEqualExact(w, '\r');
        if ((lf | cr) == 0) {
            crBefore = false;
            continue;
        }
        const std::uint64_t lfAfterCr = ((cr << 8) | (crBefore ? 0x80u : 0u)) & lf;
        breaks += MarkedBytes(lf) + MarkedBytes(cr) - MarkedBytes(lfAfterCr);
        crBefore = (cr >> 63) != 0;
    }
    for (; p < end; ++p) {
        if (*p == '\r' || (*p == '\n' && !crBefore)) ++breaks;
        crBefore = *p == '\r';
    }
    const bool open = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
    return breaks + (open ? 1 : 0);
}

}  // namespace sorvane
