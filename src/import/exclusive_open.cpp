#include "import/exclusive_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace trelvo {

bool TryOpenExclusively(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool exclusive = true;
  if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
  } else {
    // EAGAIN/EBUSY: another process has the file open. EACCES/EPERM/EINVAL:
    // leases are not available here, so the successful open has to do.
    exclusive = errno != EAGAIN && errno != EBUSY;
  }
  close(fd);
  return exclusive;
}

void IgnoreLeaseBreakSignal() { std::signal(SIGIO, SIG_IGN); }

}  // namespace trelvo
