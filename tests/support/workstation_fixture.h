#pragma once

#include <stdlib.h>

#include <memory>

#include "core/platform/paths.h"
#include "core/workstation.h"
#include "support/sandbox.h"
#include "support/test_operator.h"

namespace trelvo::testing {

// A workstation installed in a fresh sandbox ("trelvo.ini", "trelvo.log",
// "Data/" …) with a scripted operator and a clock at 15.03.2007 9:05.
struct WorkstationFixture {
  Sandbox box;
  // Start-up rewrites the autostart entry: keep it inside the sandbox.
  bool autostart_in_sandbox = setenv("XDG_CONFIG_HOME", box.Path("config").c_str(), 1) == 0;
  TestClock clock;
  TestOperator op;
  InstallationPaths paths =
      InstallationPaths::FromSettingsFile(box.Path("trelvo"), box.Path("trelvo.ini"));
  std::unique_ptr<Workstation> ws = std::make_unique<Workstation>(paths, clock, op);

  // A new workstation over the same files, as after a restart of the program.
  void Restart() {
    ws.reset();
    ws = std::make_unique<Workstation>(paths, clock, op);
  }
};

}  // namespace trelvo::testing
