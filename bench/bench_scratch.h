#pragma once

// A scratch directory for a benchmark's files on the disk the program uses:
// beside the benchmark program (or in $TRELVO_BENCH_DIR), not in /dev/shm, where
// a flush to disk costs nothing. XDG_CONFIG_HOME points into it, so that no
// start-up of a run touches the user's autostart entry. Removed when it goes.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/platform/file_io.h"
#include "core/platform/paths.h"

namespace trelvo::bench {

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name) {
    const char* chosen = std::getenv("TRELVO_BENCH_DIR");
    const std::string base =
        chosen && *chosen ? WithTrailingSlash(chosen) : DirectoryOf(CurrentExecutablePath());
    dir_ = base + "scratch-" + name + "-" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(dir_);
    MakeDirectories(dir_ + "config");
    setenv("XDG_CONFIG_HOME", (dir_ + "config").c_str(), 1);
  }
  ~ScratchDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Ends in "/".
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace trelvo::bench
