/*
 * Builds the bracketed suffix that closes an error message: the code as a number, then the
 * system's own text for it when there is one.
 */
#include "platform/win32/system_error.h"

#include "platform/win32/wide_string.h"

namespace sorvane {

std::string DescribeSystemError(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD len = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = len && buffer ? std::wstring(buffer, len) : std::wstring();
    if (buffer) LocalFree(buffer);
    // System texts usually end in a line break, which would put the closing bracket on a line of
    // its own.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    std::string out = "（エラー " + std::to_string(code);
    if (!text.empty()) out += ": " + WideToUtf8(text);
    return out + "）";
}

}  // namespace sorvane
