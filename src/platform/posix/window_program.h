#pragma once
#include <string>

namespace sorvane {

// The Linux window is a program of its own beside sorvane, so that the
// commands without a window load no toolkit at all.
inline constexpr const char* kWindowProgramName = "sorvane-window";

// Whether the environment names a display for the window: QT_QPA_PLATFORM,
// WAYLAND_DISPLAY or DISPLAY set and not empty. Each argument may be null.
bool NamesDisplay(const char* QpaPlatform, const char* WaylandDisplay, const char* X11Display);
// The same for this process's environment.
bool EnvironmentNamesDisplay();

// The window program in the folder of the running program (as the system
// names it in /proc/self/exe: links are followed, PATH is never searched).
std::string WindowProgramPath();

// Replaces this process with the window program, with the same arguments
// (as main got them) and the same environment. Throws, naming the file,
// when it cannot be started.
[[noreturn]] void StartWindowProgram(int Argc, char** Argv);

}  // namespace sorvane
