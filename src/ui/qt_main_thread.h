#pragma once

#include "core/platform/main_thread.h"

namespace trelvo::ui {

// Hands tasks to the Qt event loop of the application's thread.
class QtMainThread : public MainThread {
 public:
  void Post(std::function<void()> task) override;
};

}  // namespace trelvo::ui
