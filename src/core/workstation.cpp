#include "core/workstation.h"

namespace trelvo {

Workstation::Workstation(InstallationPaths paths, Clock& clock, Operator& op)
    : paths_(std::move(paths)),
      clock_(clock),
      op_(op),
      settings_(paths_.settings),
      journal_(paths_.log, clock, op) {
  settings_.SetMalformedReporter([this](const std::string& line) { journal_.WriteJournal(line); });
  for (int n = 1; n <= 9; ++n) options.series[n - 1].name = "График " + std::to_string(n);
  options.day_dir = paths_.default_data;
}

void Workstation::SetSaveEnabled(bool enabled) {
  if (save_enabled_ == enabled) return;
  save_enabled_ = enabled;
  Changed();
}

}  // namespace trelvo
