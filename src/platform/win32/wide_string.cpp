/*
 * Converts between UTF-8 and UTF-16 with two calls each way: the first counts the units, the
 * second fills a string of that size.
 */
#include "platform/win32/wide_string.h"

#include <windows.h>

#include <stdexcept>

namespace sorvane {

std::wstring Utf8ToWide(std::string_view text) {
    // The API fails on a length of 0, and its result 0 would be taken for ill-formed input below.
    if (text.empty()) return std::wstring();
    const int n = static_cast<int>(text.size());
    // The length is passed, so no terminating zero is needed or counted: the 3 bytes of "あ" give 1
    // unit.
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), n, nullptr, 0);
    if (wide <= 0) throw std::runtime_error("UTF-8 として正しくない文字列です。");
    std::wstring out(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), n, out.data(), wide);
    return out;
}

std::string WideToUtf8(std::wstring_view text) {
    if (text.empty()) return std::string();
    const int n = static_cast<int>(text.size());
    const int len = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), n, nullptr, 0,
                                        nullptr, nullptr);
    if (len <= 0) throw std::runtime_error("UTF-16 として正しくない文字列です。");
    std::string out(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), n, out.data(), len, nullptr,
                        nullptr);
    return out;
}

std::wstring Utf8ToWideForDisplay(std::string_view text) {
    if (text.empty()) return std::wstring();
    const int n = static_cast<int>(text.size());
    // Without the strict flag ill-formed bytes do not fail the call; should it fail all the same,
    // the text comes back empty.
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0);
    std::wstring out(static_cast<size_t>(wide > 0 ? wide : 0), L'\0');
    if (wide > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), n, out.data(), wide);
    return out;
}

}  // namespace sorvane
