#include "core/platform/autorun.h"

#include "core/platform/file_io.h"
#include "core/platform/paths.h"

namespace trelvo {
namespace {

// One argument of an Exec line: in double quotes, with the characters that the
// desktop entry format reserves inside quotes escaped, "%" doubled, and the
// backslashes escaped once more for the entry's string value. A line break
// cannot be part of a value and is dropped.
std::string ExecArgument(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '\n' || c == '\r') continue;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string AutoRunEntryPath(const std::string& value_name) {
  const std::string config = UserConfigDirectory();
  return config.empty() ? std::string() : config + "autostart/" + value_name + ".desktop";
}

void SetAutoRun(const std::string& value_name, const std::string& executable_path, bool on,
                const std::string& settings_path) {
  const std::string entry = AutoRunEntryPath(value_name);
  if (entry.empty()) return;
  std::string exec = ExecArgument(executable_path);
  if (!settings_path.empty()) exec += " --ini " + ExecArgument(settings_path);
  std::string text = "[Desktop Entry]\nType=Application\nName=" + value_name + "\n";
  text += on ? "Exec=" + exec + "\n" : "Exec=\nHidden=true\n";
  try {
    MakeDirectories(DirectoryOf(entry));
    WriteFileAtomically(entry, text);
  } catch (...) {
    // Without rights to the autostart folder the program just does not start with the session.
  }
}

}  // namespace trelvo
