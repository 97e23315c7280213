#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/file_view.h"

namespace sorvane {

bool FileExists(const std::string& Path);       // a regular file; UTF-8 path
// The whole file; throws ReadError when it cannot be read.
std::string ReadFileBytes(const std::string& Path);
// The same bytes, mapped where the file is large enough for that to pay
// (MapFrom bytes or more): the caller reads them in place instead of a copy
// of them. The same errors. Below the usual size a copy costs less than
// setting up a mapping and its pages.
constexpr std::size_t kMapFromBytes = 256 * 1024;
TFileView ReadFileView(const std::string& Path, std::size_t MapFrom = kMapFromBytes);
// Something other than a regular file (or a link to one) stands at Path: a
// folder, a device, a pipe. Such a path is never read as a file or replaced.
bool IsSpecialFile(const std::string& Path);
// Writes Bytes to a temporary file beside Path (beside the file a link leads
// to: the link stays), gives it the original's mode and owner, syncs it to the
// disk and renames it over Path. Refuses a special file and a file without
// write permission. Temporary files that a killed save of the same file left
// behind are removed. On failure Path is untouched and WriteError is thrown.
void ReplaceFileAtomically(const std::string& Path, const std::string& Bytes);
// The same for bytes in pieces that follow each other, written with one
// call where the system allows.
void ReplaceFileAtomically(const std::string& Path, const std::vector<std::string_view>& Pieces);
// The file that the chain of links at Path ends at (Path itself when it is
// no link): what a save replaces. Throws WriteError on a loop.
std::string LinkTarget(const std::string& Path);
// What the temporary files of a save of Path begin with (in Path's folder).
std::string TemporaryPrefixFor(const std::string& Path);

}  // namespace sorvane
