#pragma once

#include <cstddef>
#include <string>

#include "core/platform/file_io.h"

namespace trelvo {

// The most bytes read from one schedule file. Real schedules are a few
// megabytes; the limit keeps a runaway file from taking the machine's memory.
constexpr size_t kMaxScheduleFileBytes = size_t{256} << 20;

// The bytes of a schedule file that came from outside: a regular file of at
// most kMaxScheduleFileBytes. Throws FileError otherwise.
inline std::string ReadScheduleFile(const std::string& path) {
  return ReadRegularFile(path, kMaxScheduleFileBytes);
}
// The same test for a reader that opens the file itself.
inline void CheckScheduleFile(const std::string& path) {
  CheckRegularFile(path, kMaxScheduleFileBytes);
}

}  // namespace trelvo
