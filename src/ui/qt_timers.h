#pragma once

#include <QObject>
#include <map>

#include "core/platform/timers.h"

class QTimer;

namespace trelvo::ui {

// Timers of the Qt event loop of the application's thread.
class QtTimers : public Timers {
 public:
  QtTimers();
  ~QtTimers() override;

  TimerId StartOneShot(int delay_ms, std::function<void()> task) override;
  TimerId StartRepeating(int interval_ms, std::function<void()> task) override;
  void Cancel(TimerId id) override;

 private:
  TimerId Start(int delay_ms, bool repeating, std::function<void()> task);

  QObject owner_;  // parent of every timer, so none outlives this object
  std::map<TimerId, QTimer*> timers_;
  TimerId last_id_ = 0;
};

}  // namespace trelvo::ui
