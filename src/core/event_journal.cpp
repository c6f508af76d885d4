#include "core/event_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/operator.h"
#include "core/platform/clock.h"
#include "core/platform/codepage.h"
#include "core/text_forms.h"

namespace trelvo {

EventJournal::EventJournal(std::string log_path, Clock& clock, Operator& op)
    : log_path_(std::move(log_path)), clock_(clock), op_(op) {}

void EventJournal::WriteJournal(std::string_view text) {
  AppendToLog(text);
  if (text.empty() || text.front() != ' ') SetStatusText(text);
  TrimPane(JournalPane::kMemIn);
  TrimPane(JournalPane::kMemOut);
}

void EventJournal::AppendToLog(std::string_view text) {
  // The line is built in place: the stamp (formatted again only when the
  // minute changes), the text converted into the code page, CR LF.
  const DateTime now = clock_.Now();
  if (now.minute != stamp_time_.minute || now.hour != stamp_time_.hour ||
      now.day != stamp_time_.day || now.month != stamp_time_.month) {
    WriteLogStamp(now, stamp_);
    stamp_time_ = now;
  }
  // A text too long for one log line is cut so that the line with CR LF is 2048
  // bytes; the Windows-1251 bytes are never more than the UTF-8 ones.
  char line[kMaxLogLine];
  std::string long_text;
  if (text.size() > kMaxLogLine - kLogStampSize) {
    long_text = Utf8ToCp1251(text);
    long_text.resize(std::min(long_text.size(), kMaxLogLine - kLogStampSize));
  }
  std::memcpy(line, stamp_, kLogStampSize);
  size_t size = kLogStampSize;
  if (long_text.empty()) {
    size += Utf8ToCp1251(text, line + size);
  } else {
    std::memcpy(line + size, long_text.data(), long_text.size());
    size += long_text.size();
  }
  // A line break inside the text (a file name, say) must not start a line of
  // its own that looks like another event; line ends at the end are kept.
  size_t body_end = size;
  while (body_end > 0 && (line[body_end - 1] == '\r' || line[body_end - 1] == '\n')) --body_end;
  for (size_t i = 0; i + 1 < body_end; ++i) {
    if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
  }
  size = std::min(size, kMaxLogLine - 2);
  line[size++] = '\r';
  line[size++] = '\n';
  // O_APPEND makes each line one write at the end, even with several writers.
  const int fd = ::open(log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;  // the line is lost, as the journal promises no more than that
  const ssize_t written = ::write(fd, line, size);
  (void)written;  // a failed write is not reported either
  ::close(fd);
}

void EventJournal::AddPaneLine(JournalPane pane, std::string_view text) {
  panes_[static_cast<int>(pane)].push_back("[" + FormatTime(clock_.Now()) + "] " +
                                           std::string(text));
  NotifyPane(pane);
}

void EventJournal::ClearPane(JournalPane pane) {
  panes_[static_cast<int>(pane)].clear();
  NotifyPane(pane);
}

void EventJournal::SetStatusText(std::string_view text) {
  status_text_.assign(text);
  op_.SetStatusText(status_text_);
}

void EventJournal::TrimPane(JournalPane pane) {
  auto& lines = panes_[static_cast<int>(pane)];
  if (lines.size() <= kPaneLimit) return;
  lines.clear();
  lines.push_back("[" + FormatTime(clock_.Now()) +
                  "] Предыдущие записи удалены. Данные в log-файле.");
  NotifyPane(pane);
}

void EventJournal::NotifyPane(JournalPane pane) {
  if (pane_listener_) pane_listener_(pane);
}

}  // namespace trelvo
