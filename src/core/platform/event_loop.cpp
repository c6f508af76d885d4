/*
 * Runs posted tasks and timer tasks one at a time on the thread that calls Run. Post, Add, Cancel
 * and Quit take the mutex, change the queue, timer map or quit flag, and wake the loop through the
 * condition variable. Run prefers queued tasks over due timers, and sleeps until it is woken or
 * the soonest timer comes due. Each task runs after the lock is released, so a task may Post,
 * start timers or Cancel without deadlock.
 */
#include "core/platform/event_loop.h"

#include <algorithm>

namespace trelvo {

void EventLoop::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void EventLoop::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        // Quit is checked before the queue, so tasks still queued when Quit is called never run.
        if (quit_) return;
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
          break;
        }
        const Instant now = std::chrono::steady_clock::now();
        task = TakeDueTimer(now);
        if (task) break;
        if (timers_.empty()) {
          wake_.wait(lock);
        } else {
          const auto soonest = std::min_element(
              timers_.begin(), timers_.end(),
              [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
          wake_.wait_until(lock, soonest->second.due);
        }
      }
    }
    // Runs outside the lock.
    task();
  }
}

void EventLoop::Quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

Timers::TimerId EventLoop::StartOneShot(int delay_ms, std::function<void()> task) {
  return Add(delay_ms, false, std::move(task));
}

Timers::TimerId EventLoop::StartRepeating(int interval_ms, std::function<void()> task) {
  return Add(interval_ms, true, std::move(task));
}

void EventLoop::Cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

Timers::TimerId EventLoop::Add(int delay_ms, bool repeating, std::function<void()> task) {
  const std::chrono::milliseconds delay(std::max(delay_ms, 0));
  TimerId id;
  {
    std::lock_guard lock(mutex_);
    // The first id is 1, so no timer ever gets id 0.
    id = ++last_id_;
    timers_[id] = Timer{
        std::chrono::steady_clock::now() + delay,
        repeating ? std::max(delay, std::chrono::milliseconds(1)) : std::chrono::milliseconds(0),
        std::move(task)};
  }
  wake_.notify_one();
  return id;
}

std::function<void()> EventLoop::TakeDueTimer(Instant now) {
  auto soonest = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.due <= now && (soonest == timers_.end() || it->second.due < soonest->second.due))
      soonest = it;
  }
  if (soonest == timers_.end()) return {};
  Timer& timer = soonest->second;
  if (timer.interval.count() == 0) {
    std::function<void()> task = std::move(timer.task);
    timers_.erase(soonest);
    return task;
  }
  // The next run counts from this one's due time, so a slow task does not drift the period.
  timer.due = std::max(timer.due + timer.interval, now);
  // A copy is returned, so a repeating task that cancels its own timer does not destroy the
  // function it is running.
  return timer.task;
}

}  // namespace trelvo
