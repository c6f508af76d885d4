/*
 * Derives every file of an installation from one base path. FromExecutable decides where the base
 * lives: beside the executable when its directory is writable and not a system program directory,
 * otherwise under the user's configuration directory, which it creates. FromSettingsFile takes the
 * base from the --ini path instead. FromBase then appends the fixed suffixes to that base. The
 * overloads that take the environment as arguments let the choice be computed without reading the
 * process environment.
 */
#include "core/platform/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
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
  // DirectoryOf keeps the trailing slash, so "/opt/t/trelvo" gives "/opt/t/Data/".
  p.default_data = DirectoryOf(base) + "Data/";
  return p;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  // On failure the path is returned unchanged rather than emptied.
  return ec ? path : abs.lexically_normal().string();
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string UserConfigDirectory(const std::string& config_home, const std::string& home) {
  if (!config_home.empty() && config_home.front() == '/') return WithTrailingSlash(config_home);
  if (!home.empty() && home.front() == '/') return WithTrailingSlash(home) + ".config/";
  return {};
}

std::string UserConfigDirectory() {
  return UserConfigDirectory(Environment("XDG_CONFIG_HOME"), Environment("HOME"));
}

std::string DefaultBasePath(const std::string& executable, bool directory_writable,
                            const std::string& config_home, const std::string& home) {
  const std::string beside = WithoutExtension(Absolute(executable));
  const std::string config = UserConfigDirectory(config_home, home);
  // With no usable configuration directory the base stays beside the executable even when it
  // cannot be written. Example: "/usr/bin/trelvo", not writable, HOME "/home/u" gives
  // "/home/u/.config/trelvo/trelvo".
  if (directory_writable || config.empty()) return beside;
  return config + "trelvo/trelvo";
}

bool DirectoryWritable(const std::string& directory) {
  // A bare executable name has an empty directory, which means the current one; AT_EACCESS checks
  // with the effective user and group.
  return ::faccessat(AT_FDCWD, directory.empty() ? "." : directory.c_str(), W_OK, AT_EACCESS) == 0;
}

bool SystemProgramDirectory(const std::string& directory) {
  const std::string dir = WithTrailingSlash(directory);
  // The trailing slash makes "/usr/bin" match and keeps "/usrx/" from matching.
  return dir.starts_with("/usr/") || dir == "/bin/" || dir == "/sbin/";
}

std::string WithoutExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot that starts the last component is not an extension: "/a/.hidden" stays whole.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return path;
  return path.substr(0, dot);
}

std::string CurrentExecutablePath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the bare name "trelvo" is used.
  return ec ? std::string("trelvo") : exe.string();
}

InstallationPaths InstallationPaths::FromExecutable(const std::string& executable) {
  const std::string directory = DirectoryOf(Absolute(executable));
  const std::string base = DefaultBasePath(
      executable, DirectoryWritable(directory) && !SystemProgramDirectory(directory),
      Environment("XDG_CONFIG_HOME"), Environment("HOME"));
  // The configuration directory may not exist yet on the first start.
  if (base != WithoutExtension(Absolute(executable))) MakeDirectories(DirectoryOf(base));
  return FromBase(executable, base);
}

InstallationPaths InstallationPaths::FromSettingsFile(const std::string& executable,
                                                      const std::string& ini_path) {
  InstallationPaths p = FromBase(executable, WithoutExtension(Absolute(ini_path)));
  // The settings file keeps the name it was given, so "x.conf" stays the settings file while the
  // other files use base "x".
  p.settings = Absolute(ini_path);
  return p;
}

}  // namespace trelvo
