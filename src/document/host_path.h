#pragma once
#include <functional>
#include <string>

namespace sorvane {

// A host names files in its own form. One on Linux or macOS that starts the
// Windows program through Wine hands over Unix paths ("/home/..."), for the
// plug-in file and in its VoiceDir line, which the Windows side cannot open
// as written once the working folder is on another drive than the one
// mapping "/". The platform's entry point sets, once before anything is
// read, how such a path becomes one this process opens; unset, every path is
// used as written.
using THostPathResolver = std::function<std::string(const std::string& Path)>;
void SetHostPathResolver(THostPathResolver Resolver);

// Path (UTF-8, as the host wrote it) in the form this process opens.
std::string ResolveHostPath(const std::string& Path);

}  // namespace sorvane
