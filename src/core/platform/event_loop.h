#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "core/platform/main_thread.h"

namespace trelvo {

// The main thread's loop when there is no window: runs posted tasks one after
// another until told to quit.
class EventLoop : public MainThread {
 public:
  void Post(std::function<void()> task) override;
  // Runs tasks until Quit; returns after the task that was running finished.
  void Run();
  // May be called from any thread.
  void Quit();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
};

}  // namespace trelvo
