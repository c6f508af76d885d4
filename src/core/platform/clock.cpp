#include "core/platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace trelvo {

DateTime SystemClock::Now() {
  // The local time of the second asked last is kept: the journal asks for
  // every line, and the conversion costs more than the rest of a line's work.
  thread_local std::time_t last = -1;
  thread_local DateTime last_local;
  const std::time_t now = std::time(nullptr);
  if (now == last) return last_local;
  std::tm local{};
  localtime_r(&now, &local);
  last = now;
  last_local = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour,        local.tm_min,     local.tm_sec};
  return last_local;
}

void SystemClock::SleepMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace trelvo
