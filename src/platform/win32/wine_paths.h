#pragma once
#include <string>

namespace sorvane {

// Whether the program runs under Wine: kernel32 then exports the calls that
// turn paths between the Unix and the DOS form.
bool RunsUnderWine();

// Under Wine, an absolute Unix path ("/home/...", UTF-8) in the DOS form
// that maps it ("Z:\home\..." or the drive of a folder mapped to another
// letter); the file need not exist. Every other path, every path on Windows
// itself, and a path Wine cannot map, come back unchanged.
std::string DosPathUnderWine(const std::string& Path);

}  // namespace sorvane
