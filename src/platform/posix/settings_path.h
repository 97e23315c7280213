#pragma once
#include <string>

namespace sorvane {

// Where the user's settings file lives without a registry:
// $XDG_CONFIG_HOME/sorvane/settings.ini, or ~/.config/sorvane/settings.ini
// when that is unset, empty or not absolute (as the XDG rules ask).
// XdgConfigHome and Home may be null; throws std::runtime_error when neither
// gives a folder.
std::string SettingsPathFrom(const char* XdgConfigHome, const char* Home);

// The same from the environment, with the password database's home folder
// when HOME is unset.
std::string DefaultSettingsPath();

}  // namespace sorvane
