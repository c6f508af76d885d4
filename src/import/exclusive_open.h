#pragma once

#include <string>

namespace trelvo {

// True when no other process has the file open: the file is opened and a write
// lease is asked for, which the kernel grants only then; the lease is given
// back at once. Where leases are not permitted (not the file's owner and no
// CAP_LEASE) a plain open for reading decides.
bool TryOpenExclusively(const std::string& path);

enum class OpenCheck {
  kExclusive,           // no other process has the file open
  kInUse,               // another process has it open
  kOpenedWithoutLease,  // opened, but leases are not permitted here, so nobody can tell
  kCannotOpen,
};
OpenCheck CheckExclusiveOpen(const std::string& path);

// Lease breaks would send SIGIO, whose default action ends the process.
void IgnoreLeaseBreakSignal();

}  // namespace trelvo
