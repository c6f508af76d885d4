#include "core/platform/paths.h"

#include <filesystem>

#include "core/platform/file_io.h"

namespace trelvo {
namespace {

InstallationPaths FromBase(const std::string& executable, const std::string& base) {
  InstallationPaths p;
  p.executable = executable;
  p.base = base;
  p.settings = base + ".ini";
  p.log = base + ".log";
  p.history = base + ".all";
  p.oik_store = base + ".oik.sqlite";
  p.handled_file = base + ".import";
  p.default_data = DirectoryOf(base) + "Data/";
  return p;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.lexically_normal().string();
}

}  // namespace

std::string WithoutExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return path;
  return path.substr(0, dot);
}

std::string CurrentExecutablePath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("trelvo") : exe.string();
}

InstallationPaths InstallationPaths::FromExecutable(const std::string& executable) {
  return FromBase(executable, WithoutExtension(Absolute(executable)));
}

InstallationPaths InstallationPaths::FromSettingsFile(const std::string& executable,
                                                      const std::string& ini_path) {
  InstallationPaths p = FromBase(executable, WithoutExtension(Absolute(ini_path)));
  p.settings = Absolute(ini_path);
  return p;
}

}  // namespace trelvo
