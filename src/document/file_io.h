#pragma once
#include <string>

namespace sorvane {

bool FileExists(const std::string& Path);       // a regular file; UTF-8 path
bool DirectoryExists(const std::string& Path);
// The whole file; throws ReadError when it cannot be read.
std::string ReadFileBytes(const std::string& Path);
// Writes Bytes to a temporary file beside Path, flushes it and renames it over
// Path. On failure Path is untouched and WriteError is thrown.
void ReplaceFileAtomically(const std::string& Path, const std::string& Bytes);

}  // namespace sorvane
