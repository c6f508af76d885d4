#include "import/exclusive_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace trelvo {

OpenCheck CheckExclusiveOpen(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenCheck::kCannotOpen;
  OpenCheck result = OpenCheck::kExclusive;
  if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
  } else if (errno == EAGAIN || errno == EBUSY) {
    result = OpenCheck::kInUse;
  } else {
    // EACCES/EPERM: the file is another user's and the program lacks CAP_LEASE;
    // EINVAL: the file system has no leases. The successful open has to do.
    result = OpenCheck::kOpenedWithoutLease;
  }
  close(fd);
  return result;
}

bool TryOpenExclusively(const std::string& path) {
  const OpenCheck check = CheckExclusiveOpen(path);
  return check == OpenCheck::kExclusive || check == OpenCheck::kOpenedWithoutLease;
}

void IgnoreLeaseBreakSignal() { std::signal(SIGIO, SIG_IGN); }

}  // namespace trelvo
