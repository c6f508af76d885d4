#include "gateway/import_path_ini.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/errors.h"
#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

// The directory part of a path: the text before its last "/", with "/"
// added; the root stays whole.
std::string DirectoryPart(const std::string& path) {
  const auto last = path.find_last_of('/');
  return (last == std::string::npos ? std::string() : path.substr(0, last)) + "/";
}

}  // namespace

std::string ReadImportPathFromIni(const std::string& ini_path) {
  if (ini_path.empty()) return {};
  std::string text;
  try {
    text = Cp1251ToUtf8(ReadFileBytes(ini_path));
  } catch (const FileError& e) {
    throw StoppingError(e.what());
  }
  if (text.empty()) throw StoppingError("Ini-файл не содержит информации!");

  std::string value;
  bool found = false;
  size_t start = 0;
  while (!found && start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (EqualsIgnoreCase(TrimBlanks(line.substr(0, eq)), "path_extended_pbr_xml")) {
      value = std::string(TrimBlanks(line.substr(eq + 1)));
      found = true;
    }
  }
  std::erase(value, '"');
  if (value.empty()) throw StoppingError("Параметр(path_extended_pbr_xml) не найден!");
  // A path written with Windows separators, and one relative to the ini file's folder.
  std::replace(value.begin(), value.end(), '\\', '/');
  if (value.front() != '/') value = DirectoryOf(ini_path) + value;

  const std::string dir = DirectoryPart(value);
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    // One level is created, not a chain of them.
    if (mkdir(dir.c_str(), 0755) != 0) throw StoppingError("Невозможно создать директорию " + dir);
  }
  return dir;
}

}  // namespace trelvo
