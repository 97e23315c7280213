#pragma once
#include <functional>

#include "app/command.h"

namespace sorvane {

// Runs the command line main got, with the user's settings file in the
// configuration folder, the code page 932 converter and the standard
// streams. AddWindow, where given, puts the hooks of a window into the
// platform before the command runs.
int RunPosixCommand(int Argc, char** Argv, const std::function<void(TCommandPlatform&)>& AddWindow);

}  // namespace sorvane
