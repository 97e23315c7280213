#pragma once
#include <string>
#include <string_view>

namespace sorvane {

// The program keeps its text in UTF-8; Windows takes UTF-16. These two are
// the only crossing. Both throw std::runtime_error on ill-formed input
// (invalid UTF-8 bytes, unpaired surrogates) rather than pass on replacement
// characters.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// For text that is only shown (messages that may quote a file's bytes):
// ill-formed bytes become U+FFFD instead of an error.
std::wstring Utf8ToWideForDisplay(std::string_view text);

}  // namespace sorvane
