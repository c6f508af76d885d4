#pragma once

#include "core/text_forms.h"

namespace trelvo {

// The local wall clock and waiting; tests put a clock here that moves only when told.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  virtual void SleepMs(int milliseconds) = 0;
};

class SystemClock : public Clock {
 public:
  DateTime Now() override;
  void SleepMs(int milliseconds) override;
};

}  // namespace trelvo
