#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

namespace sorvane {

// How many lines ForEachLine finds in Bytes (every LF, every CR not before
// an LF, and a last line without a break), so that a loader can place a
// piece's lines before it parses them. memchr goes through the bytes many
// at a time; lines are tens of bytes.
inline std::size_t CountLines(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    std::size_t breaks = 0;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p) {
        ++breaks;
    }
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\r', end - p))) != nullptr; ++p) {
        if (p + 1 == end || p[1] != '\n') ++breaks;  // a CR before an LF ends the line with it
    }
    const bool open = bytes.back() != '\n' && bytes.back() != '\r';
    return breaks + (open ? 1 : 0);
}

}  // namespace sorvane
