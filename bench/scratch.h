#pragma once

// The scratch directory of a benchmark: on the disk the program keeps its files
// on (the system's temporary directory, or $TRELVO_BENCH_DIR), never only in
// /dev/shm, where flushing to disk costs nothing. Removed when it ends.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace trelvo::bench {

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name) {
    const char* base = std::getenv("TRELVO_BENCH_DIR");
    path_ = std::filesystem::path(base != nullptr && *base != '\0'
                                      ? std::filesystem::path(base)
                                      : std::filesystem::temp_directory_path()) /
            (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // A path inside it.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace trelvo::bench
