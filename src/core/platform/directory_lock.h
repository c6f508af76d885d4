#pragma once

#include <string>

namespace trelvo {

// A directory that one process of the program serves at a time: an exclusive
// advisory lock on the directory itself (flock), so nothing is written into
// it, and the system drops the lock when the process ends, however it ends.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock() { Release(); }
  DirectoryLock(DirectoryLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock of the directory. False only when another holder has it; a
  // directory that cannot be opened is left to whoever then reads it to report.
  bool Take(const std::string& directory);
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace trelvo
