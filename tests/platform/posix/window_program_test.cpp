#include "platform/posix/window_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace sorvane {
namespace {

TEST(WindowProgramTest, ADisplayIsNamedByAnyOfTheThreeVariables) {
    struct TCase {
        const char* Proves;
        const char* Qpa;
        const char* Wayland;
        const char* X11;
        bool Names;
    };
    const TCase cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, false},
        {"all empty", "", "", "", false},
        {"X11", nullptr, nullptr, ":0", true},
        {"Wayland", nullptr, "wayland-0", nullptr, true},
        {"a platform chosen", "offscreen", nullptr, nullptr, true},
    };
    for (const TCase& c : cases) EXPECT_EQ(c.Names, NamesDisplay(c.Qpa, c.Wayland, c.X11)) << c.Proves;
}

// Starts the window program with PATH set to Path, in the child process of
// a death test; an error is printed and ends it with status 1.
void StartWithPath(const std::string& Path) {
    setenv("PATH", Path.c_str(), 1);
    char name[] = "sorvane";
    char file[] = "song.tmp";
    char* argv[] = {name, file, nullptr};
    try {
        StartWindowProgram(2, argv);
    } catch (const std::exception& e) {
        std::fputs(e.what(), stderr);
        std::_Exit(1);
    }
}

// The test program's folder holds no window program, but PATH does: the
// window is looked for beside the running program only, and its absence is
// an error that names the file looked for.
TEST(WindowProgramTest, AMissingWindowProgramIsNamedAndPathIsNotSearched) {
    testing::TTempDir dir;
    const std::filesystem::path decoy = dir.Path / kWindowProgramName;
    std::ofstream(decoy) << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(decoy, std::filesystem::perms::owner_all);
    const std::string beside = std::filesystem::read_symlink("/proc/self/exe").parent_path() / kWindowProgramName;
    ASSERT_FALSE(std::filesystem::exists(beside));
    EXPECT_EQ(WindowProgramPath(), beside);

    EXPECT_EXIT(StartWithPath(dir.Path.string()), ::testing::ExitedWithCode(1),
                "missing: there is no \"" + beside + "\"");
}

}  // namespace
}  // namespace sorvane
