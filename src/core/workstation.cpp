/*
 * Holds the program's shared state. The constructor routes malformed settings lines into the
 * journal and fills option defaults, and the sent-day helpers keep a bounded history of recent
 * transfers per schedule kind.
 */
#include "core/workstation.h"

namespace trelvo {

// settings_ and journal_ are built from paths_, so paths_ must stay declared before them in the
// class.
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

const DayStoreState::SentDay* Workstation::LastSent(ScheduleKind kind,
                                                    const std::string& date) const {
  const auto& sent = store.sent_days[DayIndex(kind)];
  for (auto it = sent.rbegin(); it != sent.rend(); ++it)
    if (it->date == date) return &*it;
  return nullptr;
}

void Workstation::NoteSent(ScheduleKind kind, DayStoreState::SentDay day) {
  auto& sent = store.sent_days[DayIndex(kind)];
  // Removing any earlier entry of the same date keeps one entry per date for LastSent. Past 64
  // entries the oldest is dropped.
  std::erase_if(sent, [&](const DayStoreState::SentDay& d) { return d.date == day.date; });
  sent.push_back(std::move(day));
  if (sent.size() > DayStoreState::kSentDaysKept) sent.pop_front();
}

}  // namespace trelvo
