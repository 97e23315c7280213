/*
 * Tells whether the environment names a display, and swaps this process for the window program
 * beside the running executable. StartWindowProgram gets the path from WindowProgramPath, which
 * cuts the file name off what RunningProgram reads from /proc/self/exe. execv returns only on
 * failure, so what follows it is error reporting.
 */
#include "platform/posix/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane {
namespace {

bool IsSet(const char* Value) { return Value && *Value; }

std::string RunningProgram() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without an error, so a result that fills all 4096 bytes counts as
    // too long.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        throw std::runtime_error(std::string("the settings window cannot be found: /proc/self/exe: ") +
                                 (length < 0 ? std::strerror(errno) : "the path is too long"));
    return std::string(path.data(), static_cast<std::size_t>(length));
}

}  // namespace

bool NamesDisplay(const char* QpaPlatform, const char* WaylandDisplay, const char* X11Display) {
    return IsSet(QpaPlatform) || IsSet(WaylandDisplay) || IsSet(X11Display);
}

bool EnvironmentNamesDisplay() {
    return NamesDisplay(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
}

std::string WindowProgramPath() {
    const std::string self = RunningProgram();
    return self.substr(0, self.rfind('/') + 1) + kWindowProgramName;
}

void StartWindowProgram(int Argc, char** Argv) {
    const std::string path = WindowProgramPath();
    std::vector<char*> args{const_cast<char*>(path.c_str())};
    for (int i = 1; i < Argc; ++i) args.push_back(Argv[i]);
    args.push_back(nullptr);
    // Text still buffered here would be lost when execv replaces the process image.
    std::cout.flush();
    std::cerr.flush();
    execv(path.c_str(), args.data());
    // Kept at once, since building the message below may change errno.
    const int error = errno;
    if (error == ENOENT)
        throw std::runtime_error(std::string("the settings window is missing: there is no \"") + path +
                                 "\"; unpack the whole package again, or tune the file with --apply");
    throw std::runtime_error(std::string("the settings window \"") + path + "\" cannot be started: " +
                             std::strerror(error));
}

}  // namespace sorvane
