#pragma once

#include <functional>

namespace trelvo {

// Hands work from another thread to the thread that owns the program's state.
// The window posts to its event loop; tests run the task at once or pump a queue.
class MainThread {
 public:
  virtual ~MainThread() = default;
  // Queues the task to run on the main thread; returns without waiting.
  virtual void Post(std::function<void()> task) = 0;
};

}  // namespace trelvo
