#include "platform/win32/win32_decoder.h"

#include <windows.h>

#include <stdexcept>

namespace sorvane {

std::u32string TWin32Decoder::Cp932ToCodePoints(std::string_view bytes) const {
    if (bytes.empty()) return std::u32string();
    const int n = static_cast<int>(bytes.size());
    // A character takes one or two bytes and, in code page 932, one UTF-16
    // unit: room for a unit a byte lets one call convert, instead of a first
    // one that only counts.
    std::wstring w(bytes.size(), L'\0');
    int wide = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), n, w.data(), n);
    if (wide <= 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        wide = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
        if (wide > 0) {
            w.assign(static_cast<size_t>(wide), L'\0');
            wide = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), n, w.data(), wide);
        }
    }
    if (wide <= 0) throw std::runtime_error("invalid Shift_JIS text");
    w.resize(static_cast<size_t>(wide));
    std::u32string points;
    points.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char32_t c = static_cast<char16_t>(w[i]);
        const char32_t low = i + 1 < w.size() ? static_cast<char16_t>(w[i + 1]) : 0;
        if (c >= 0xD800 && c <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
            points.push_back(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else {
            points.push_back(c);  // a lone surrogate is refused by the caller
        }
    }
    return points;
}

}  // namespace sorvane
