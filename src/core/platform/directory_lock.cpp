#include "core/platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace trelvo {

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool DirectoryLock::Take(const std::string& directory) {
  Release();
  // Close-on-exec: a program that this one starts does not keep the lock.
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    close(fd);
    return err != EWOULDBLOCK;
  }
  fd_ = fd;
  return true;
}

void DirectoryLock::Release() {
  if (fd_ >= 0) close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

}  // namespace trelvo
