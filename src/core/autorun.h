#pragma once

#include <string>

namespace trelvo {

// Starting with the desktop session: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<name>.desktop (default ~/.config). On, the entry
// runs the quoted executable path; off, the entry stays with Hidden=true.
// Failures are ignored: a machine without rights simply does not autostart.
void SetAutoRun(const std::string& value_name, const std::string& executable_path, bool on);
// Where SetAutoRun writes the entry.
std::string AutoRunEntryPath(const std::string& value_name);

}  // namespace trelvo
