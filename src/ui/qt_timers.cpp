/*
 * QtTimers implements Timers with QTimer objects parented to owner_ and keyed in timers_ by an
 * increasing id. Start creates and starts a timer that calls the task on each timeout. A one-shot
 * timer removes its own entry before the task runs, so a later Cancel of its id does nothing.
 * Cancel stops a timer, forgets its id and defers the timer's deletion to the event loop. An
 * unknown id is ignored.
 */
#include "ui/qt_timers.h"

#include <QTimer>
#include <algorithm>

namespace trelvo::ui {

QtTimers::QtTimers() = default;
QtTimers::~QtTimers() = default;

Timers::TimerId QtTimers::StartOneShot(int delay_ms, std::function<void()> task) {
  return Start(delay_ms, false, std::move(task));
}

Timers::TimerId QtTimers::StartRepeating(int interval_ms, std::function<void()> task) {
  return Start(interval_ms, true, std::move(task));
}

void QtTimers::Cancel(TimerId id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  QTimer* timer = found->second;
  timers_.erase(found);
  timer->stop();
  // A task may cancel its own timer: it goes once the task has returned.
  timer->deleteLater();
}

Timers::TimerId QtTimers::Start(int delay_ms, bool repeating, std::function<void()> task) {
  // Ids start at 1 and are never reused within one QtTimers.
  const TimerId id = ++last_id_;
  auto* timer = new QTimer(&owner_);
  timer->setSingleShot(!repeating);
  // A negative delay is clamped to 0, which fires on the next pass of the event loop.
  timer->setInterval(std::max(delay_ms, 0));
  QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeating, task = std::move(task)] {
    if (!repeating) {
      // The task is copied and the timer cancelled first, so a Cancel of this id inside the task,
      // or any time after, finds nothing.
      const std::function<void()> once = task;
      Cancel(id);
      once();
      return;
    }
    task();
  });
  timers_[id] = timer;
  timer->start();
  return id;
}

}  // namespace trelvo::ui
