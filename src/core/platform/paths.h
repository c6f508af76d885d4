#pragma once

#include <string>

namespace trelvo {

// The files of one installation, all derived from one base path: the
// executable's path without its extension, or that of the --ini file. An
// installed program cannot write beside its executable: when the executable's
// directory is not writable, the base is $XDG_CONFIG_HOME/trelvo/trelvo
// (default ~/.config/trelvo/trelvo).
struct InstallationPaths {
  std::string executable;  // the running program, for the autostart entry
  std::string base;
  std::string settings;      // base + ".ini"
  std::string log;           // base + ".log"
  std::string history;       // base + ".all"
  std::string oik_store;     // base + ".oik.sqlite"
  std::string handled_file;  // base + ".import": the import directory's file being handled
  std::string default_data;  // directory of base + "Data/"

  static InstallationPaths FromExecutable(const std::string& executable);
  static InstallationPaths FromSettingsFile(const std::string& executable,
                                            const std::string& ini_path);
};

// The user's configuration directory with a trailing "/": $XDG_CONFIG_HOME,
// else $HOME/.config; "" when neither is an absolute path.
std::string UserConfigDirectory(const std::string& config_home, const std::string& home);
std::string UserConfigDirectory();  // from the environment
// The base path without --ini. `config_home` is $XDG_CONFIG_HOME (ignored
// unless absolute) and `home` is $HOME; with neither usable the base stays
// beside the executable.
std::string DefaultBasePath(const std::string& executable, bool directory_writable,
                            const std::string& config_home, const std::string& home);
// Whether this user may create files in the directory.
bool DirectoryWritable(const std::string& directory);
// Whether the directory is one the system installs programs into (/usr/bin,
// /usr/local/bin, /bin, /sbin and the like): settings never go there, even
// for root, who may write to it.
bool SystemProgramDirectory(const std::string& directory);

// The absolute path of the running executable (/proc/self/exe).
std::string CurrentExecutablePath();
// The path without its last extension ("/a/b.c/prog.ini" -> "/a/b.c/prog").
std::string WithoutExtension(const std::string& path);

}  // namespace trelvo
