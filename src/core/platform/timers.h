#pragma once

#include <cstdint>
#include <functional>

namespace trelvo {

// One-shot and repeating timers whose tasks run on the main thread, between
// the other work of its loop. The window uses Qt's timers, the headless gateway
// its event loop, and tests a set of timers moved by hand.
class Timers {
 public:
  using TimerId = int64_t;

  virtual ~Timers() = default;
  // Runs the task once, delay_ms after now; returns the timer's id (never 0).
  virtual TimerId StartOneShot(int delay_ms, std::function<void()> task) = 0;
  // Runs the task every interval_ms until the timer is cancelled.
  virtual TimerId StartRepeating(int interval_ms, std::function<void()> task) = 0;
  // Harmless for a timer that has fired, been cancelled, or is 0; a task may
  // cancel its own timer.
  virtual void Cancel(TimerId id) = 0;
};

}  // namespace trelvo
