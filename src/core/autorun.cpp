/*
 * Writes or hides an XDG autostart desktop entry, so that the program starts with the desktop
 * session. AutoRunEntryPath finds where the entry goes, and SetAutoRun builds its text and writes
 * it, ignoring any failure.
 */
#include "core/autorun.h"

#include <cstdlib>

#include "core/file_io.h"

namespace trelvo {

std::string AutoRunEntryPath(const std::string& value_name) {
  std::string config;
  // A non-empty XDG_CONFIG_HOME wins; HOME=/home/u gives /home/u/.config/autostart/<name>.desktop.
  // With neither set, the empty path makes SetAutoRun do nothing.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = std::string(home) + "/.config";
  } else {
    return {};
  }
  return config + "/autostart/" + value_name + ".desktop";
}

void SetAutoRun(const std::string& value_name, const std::string& executable_path, bool on) {
  const std::string entry = AutoRunEntryPath(value_name);
  if (entry.empty()) return;
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" +
      value_name + "\n";
  // Off keeps the entry with Hidden=true instead of deleting it.
  text += on ? "Exec=\"" + executable_path + "\"\n" : "Exec=\nHidden=true\n";
  try {
    MakeDirectories(DirectoryOf(entry));
    WriteFileAtomically(entry, text);
  } catch (...) {
    // Without rights to the autostart folder the program just does not start with the session.
  }
}

}  // namespace trelvo
