/*
 * Checks how SettingsPathFrom picks the settings file from two folder strings, the first one
 * preferred and the home folder's .config as the fallback, and that it throws when neither is an
 * absolute path.
 */
#include "platform/posix/settings_path.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sorvane {
namespace {

TEST(SettingsPathTest, FollowsTheXdgRules) {
    struct TCase {
        const char* Proves;
        const char* Xdg;
        const char* Home;
        const char* Path;
    };
    const TCase cases[] = {
        {"XDG_CONFIG_HOME wins", "/cfg", "/home/u", "/cfg/sorvane/settings.ini"},
        {"a trailing slash is not doubled", "/cfg/", "/home/u", "/cfg/sorvane/settings.ini"},
        {"unset", nullptr, "/home/u", "/home/u/.config/sorvane/settings.ini"},
        {"empty counts as unset", "", "/home/u", "/home/u/.config/sorvane/settings.ini"},
        {"a relative one is ignored", "cfg", "/home/u/", "/home/u/.config/sorvane/settings.ini"},
    };
    for (const TCase& c : cases) EXPECT_EQ(SettingsPathFrom(c.Xdg, c.Home), c.Path) << c.Proves;
    EXPECT_THROW(SettingsPathFrom(nullptr, nullptr), std::runtime_error);
    // The empty first value falls through to the second, which is refused for being relative
    // instead of being joined.
    EXPECT_THROW(SettingsPathFrom("", "relative"), std::runtime_error);
}

}  // namespace
}  // namespace sorvane
