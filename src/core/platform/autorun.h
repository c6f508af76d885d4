#pragma once

#include <string>

namespace trelvo {

// Starting with the desktop session: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<name>.desktop (default ~/.config). On, the entry
// runs the quoted executable path, with --ini and the settings file when the
// installation does not use the one beside the executable; off, the entry stays
// with Hidden=true. Failures are ignored: without rights the program simply
// does not start with the session.
void SetAutoRun(const std::string& value_name, const std::string& executable_path, bool on,
                const std::string& settings_path = "");
// Where SetAutoRun writes the entry.
std::string AutoRunEntryPath(const std::string& value_name);

}  // namespace trelvo
