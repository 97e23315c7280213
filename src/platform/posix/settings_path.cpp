/*
 * Builds the settings file's path without checking that it exists: DefaultSettingsPath gathers the
 * candidate folders from the environment and the password database, and SettingsPathFrom takes the
 * first absolute one.
 */
#include "platform/posix/settings_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace sorvane {

namespace {

constexpr const char* kRelative = "sorvane/settings.ini";

bool IsAbsolute(const char* Path) { return Path && Path[0] == '/'; }

std::string WithSlash(std::string Folder) {
    if (Folder.empty() || Folder.back() != '/') Folder += '/';
    return Folder;
}

}  // namespace

std::string SettingsPathFrom(const char* XdgConfigHome, const char* Home) {
    if (IsAbsolute(XdgConfigHome)) return WithSlash(XdgConfigHome) + kRelative;
    if (IsAbsolute(Home)) return WithSlash(Home) + ".config/" + kRelative;
    throw std::runtime_error("no folder for the settings: set HOME or XDG_CONFIG_HOME, or use --store FILE");
}

std::string DefaultSettingsPath() {
    const char* home = std::getenv("HOME");
    if (!IsAbsolute(home)) {
        // A relative HOME lands here too. With no entry for the user, home stays unusable and
        // SettingsPathFrom throws unless XDG_CONFIG_HOME is absolute.
        const passwd* user = getpwuid(getuid());
        if (user) home = user->pw_dir;
    }
    return SettingsPathFrom(std::getenv("XDG_CONFIG_HOME"), home);
}

}  // namespace sorvane
