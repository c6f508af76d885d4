#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "core/platform/main_thread.h"
#include "core/platform/timers.h"

namespace trelvo {

// The main thread's loop when there is no window: runs posted tasks and due
// timers one after another until told to quit.
class EventLoop : public MainThread, public Timers {
 public:
  void Post(std::function<void()> task) override;
  // Runs tasks until Quit; returns after the task that was running finished.
  void Run();
  // May be called from any thread.
  void Quit();

  // Timers
  TimerId StartOneShot(int delay_ms, std::function<void()> task) override;
  TimerId StartRepeating(int interval_ms, std::function<void()> task) override;
  void Cancel(TimerId id) override;

 private:
  using Instant = std::chrono::steady_clock::time_point;
  struct Timer {
    Instant due;
    std::chrono::milliseconds interval;  // zero for a one-shot timer
    std::function<void()> task;
  };

  TimerId Add(int delay_ms, bool repeating, std::function<void()> task);
  // The task of the timer due soonest, if one is due; a repeating timer is set again.
  std::function<void()> TakeDueTimer(Instant now);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::map<TimerId, Timer> timers_;
  TimerId last_id_ = 0;
  bool quit_ = false;
};

}  // namespace trelvo
