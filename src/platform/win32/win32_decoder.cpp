#include "platform/win32/win32_decoder.h"

#include <windows.h>

#include <stdexcept>

namespace sorvane {

std::string TWin32Decoder::Cp932ToUtf8(std::string_view bytes) const {
    if (bytes.empty()) return std::string();
    const int n = static_cast<int>(bytes.size());
    int wide = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
    if (wide <= 0) throw std::runtime_error("invalid Shift_JIS text");
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), n, w.data(), wide);
    int len = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), len, nullptr, nullptr);
    return out;
}

}  // namespace sorvane
