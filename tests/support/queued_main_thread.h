#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "core/platform/main_thread.h"

namespace trelvo::testing {

// Tasks posted from other threads wait here until the test thread runs them,
// as the window's event loop would.
class QueuedMainThread : public MainThread {
 public:
  void Post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  size_t Pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }
  // Runs every task queued so far; returns how many ran.
  int RunPending() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return ran;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      ++ran;
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace trelvo::testing
