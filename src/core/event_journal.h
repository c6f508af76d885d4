#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_forms.h"

namespace trelvo {

class Clock;
class Operator;

enum class JournalPane { kMemIn, kMemOut };

// The event journal: the log file beside the settings, the headline in the
// status bar, and the two journal panes of the gateway page ("Импорт" and
// "Передача в ОИК"). A text beginning with a blank is a detail line for the log
// only; any other text is a headline that also replaces the status text.
class EventJournal {
 public:
  static constexpr size_t kPaneLimit = 10000;
  static constexpr size_t kMaxLogLine = 2048;  // stamp and CR LF included

  EventJournal(std::string log_path, Clock& clock, Operator& op);

  // Appends "[dd.mm hh:nn] " + text to the log (opened and closed for this line;
  // a log that cannot be opened loses the line silently), shows a headline in the
  // status bar, then trims both panes.
  void WriteJournal(std::string_view text);
  // Appends "[h:mm:ss] " + text to a pane.
  void AddPaneLine(JournalPane pane, std::string_view text);
  void ClearPane(JournalPane pane);

  const std::vector<std::string>& PaneLines(JournalPane pane) const {
    return panes_[static_cast<int>(pane)];
  }
  const std::string& StatusText() const { return status_text_; }
  // Parts of the program that set or clear the status bar directly.
  void SetStatusText(std::string_view text);

  // Called after a pane's lines change, so that a view can follow the newest line.
  void SetPaneListener(std::function<void(JournalPane)> listener) {
    pane_listener_ = std::move(listener);
  }

  const std::string& log_path() const { return log_path_; }

 private:
  void AppendToLog(std::string_view text);
  void TrimPane(JournalPane pane);
  void NotifyPane(JournalPane pane);

  std::string log_path_;
  Clock& clock_;
  Operator& op_;
  std::vector<std::string> panes_[2];
  std::string status_text_;
  // The stamp of log lines and the time it was formatted for (its minute counts).
  DateTime stamp_time_{-1, -1, -1, -1, -1, -1};
  char stamp_[kLogStampSize] = {};
  std::function<void(JournalPane)> pane_listener_;
};

}  // namespace trelvo
