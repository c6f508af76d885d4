#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "core/platform/timers.h"

namespace trelvo::testing {

// Timers that move only when the test says so: Advance runs every task that
// falls due on the way, in the order of their due times, as the main loop would.
class ManualTimers : public Timers {
 public:
  TimerId StartOneShot(int delay_ms, std::function<void()> task) override {
    return Add(delay_ms, 0, std::move(task));
  }
  TimerId StartRepeating(int interval_ms, std::function<void()> task) override {
    return Add(interval_ms, interval_ms > 0 ? interval_ms : 1, std::move(task));
  }
  void Cancel(TimerId id) override { timers_.erase(id); }

  // Moves time on by ms, running the timers due by then.
  void Advance(int64_t ms) {
    const int64_t until = now_ms_ + ms;
    for (;;) {
      auto next = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due <= until && (next == timers_.end() || it->second.due < next->second.due))
          next = it;
      }
      if (next == timers_.end()) break;
      now_ms_ = next->second.due;
      std::function<void()> task = next->second.task;
      if (next->second.interval == 0) {
        timers_.erase(next);
      } else {
        next->second.due += next->second.interval;
      }
      task();
    }
    now_ms_ = until;
  }
  size_t Active() const { return timers_.size(); }

 private:
  struct Timer {
    int64_t due;
    int64_t interval;  // 0 for a one-shot timer
    std::function<void()> task;
  };
  TimerId Add(int delay_ms, int64_t interval, std::function<void()> task) {
    const TimerId id = ++last_id_;
    timers_[id] = Timer{now_ms_ + (delay_ms > 0 ? delay_ms : 0), interval, std::move(task)};
    return id;
  }

  std::map<TimerId, Timer> timers_;
  TimerId last_id_ = 0;
  int64_t now_ms_ = 0;
};

}  // namespace trelvo::testing
