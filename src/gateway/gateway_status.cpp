/*
 * Keeps the gateway's last events and error count and turns them into lines of text. Each
 * recording method updates its field, counts an error where the event is one, and then calls
 * Changed, which runs the subscribers from a snapshot of their ids. NextMailPollChanged and
 * ImportDirectoryMissing act only on a real change, so a repeated report neither counts nor
 * notifies. GatewayStatusLines reads the getters and formats them, dropping absent items and
 * cutting names in the tooltip style.
 */
#include "gateway/gateway_status.h"

#include "core/platform/clock.h"

namespace trelvo {
namespace {

// Names longer than this are cut in the tooltip, in characters.
constexpr size_t kTooltipNameLimit = 40;

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx); at the first lead byte past
// the limit, the text before it gets "…". With a limit of 40, a 41-character name keeps 40
// characters plus the ellipsis, and a 40-character one stays whole.
std::string Cut(const std::string& utf8, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((utf8[i] & 0xC0) == 0x80) continue;
    if (++characters > limit) return utf8.substr(0, i) + "…";
  }
  return utf8;
}

std::string DateAndTime(const DateTime& t) {
  return FormatDate(t) + " " + FormatHourMinute(t.hour, t.minute);
}

// The outcome's word agrees with "файл" (masculine) or "письмо" (neuter).
std::string OutcomeText(ImportOutcome outcome, bool neuter) {
  const std::string ending = neuter ? "о" : "";
  switch (outcome) {
    case ImportOutcome::kLoaded: return "загружен" + ending;
    case ImportOutcome::kLoadedWithErrors: return "загружен" + ending + " с ошибками";
    case ImportOutcome::kNotLoaded: return "не загружен" + ending;
  }
  // Reached only for a value outside the three enumerators; it gives empty text.
  return {};
}

}  // namespace

void GatewayStatus::FileHandled(const std::string& file_name, ImportOutcome outcome) {
  Handled(last_file_, file_name, outcome);
}

void GatewayStatus::LetterHandled(const std::string& sender, ImportOutcome outcome) {
  Handled(last_letter_, sender, outcome);
}

void GatewayStatus::Handled(std::optional<HandledItem>& last, const std::string& name,
                            ImportOutcome outcome) {
  // Only the latest item is kept; its time is the moment of this call.
  last = HandledItem{name, clock_.Now(), outcome};
  // kLoadedWithErrors and kNotLoaded each add exactly one error.
  if (outcome != ImportOutcome::kLoaded) ++errors_;
  Changed();
}

void GatewayStatus::MailPollFailed() {
  ++errors_;
  Changed();
}

void GatewayStatus::NextMailPollChanged(const std::optional<DateTime>& next) {
  // The timer of a check at a time of day reports every minute: only a change is told.
  if (next == next_mail_poll_) return;
  next_mail_poll_ = next;
  Changed();
}

void GatewayStatus::ImportDirectoryMissing(bool missing) {
  // A repeat of the current state is ignored: reporting missing twice counts one error and keeps
  // the first since-time.
  if (missing == missing_since_.has_value()) return;
  if (missing) {
    missing_since_ = clock_.Now();
    ++errors_;
  } else {
    missing_since_.reset();
  }
  Changed();
}

GatewayStatus::SubscriptionId GatewayStatus::Subscribe(std::function<void()> on_change) {
  // Ids grow by one from 1 and are not handed out again, so an old id given to Unsubscribe cannot
  // remove a newer subscriber.
  subscribers_[++last_id_] = std::move(on_change);
  return last_id_;
}

void GatewayStatus::Unsubscribe(SubscriptionId id) { subscribers_.erase(id); }

void GatewayStatus::Changed() {
  // Ids are copied first and each one is looked up again, so a callback that unsubscribes anyone,
  // itself included, neither breaks the loop nor lets a removed one run; a subscriber added during
  // the round is not run in it.
  std::vector<SubscriptionId> ids;
  for (const auto& [id, on_change] : subscribers_) ids.push_back(id);
  for (const SubscriptionId id : ids) {
    const auto found = subscribers_.find(id);
    if (found == subscribers_.end()) continue;
    // The function is copied before the call, so it stays alive even when it unsubscribes itself
    // and its map entry is destroyed.
    const std::function<void()> on_change = found->second;
    on_change();
  }
}

std::vector<std::string> GatewayStatusLines(const GatewayStatus& status, const DateTime& now,
                                            StatusTextStyle style) {
  const bool tooltip = style == StatusTextStyle::kTooltip;
  const auto name = [&](const std::string& text) {
    return tooltip ? Cut(text, kTooltipNameLimit) : text;
  };
  // A time of today without its date.
  const auto when = [&](const DateTime& t) {
    return t.DateOnly() == now.DateOnly() ? FormatHourMinute(t.hour, t.minute) : DateAndTime(t);
  };
  std::vector<std::string> lines;
  if (const auto& since = status.directory_missing_since())
    lines.push_back("Директория импорта недоступна с " + when(*since));
  if (const auto& file = status.last_file()) {
    // A handled item's time always carries its date, unlike the directory and mail-poll times.
    lines.push_back("Последний файл: " + name(file->name) + ", " + DateAndTime(file->time) + " — " +
                    OutcomeText(file->outcome, false));
  } else if (!tooltip) {
    lines.push_back("Последний файл: нет");
  }
  if (const auto& letter = status.last_letter()) {
    // A letter with an empty sender gets no "от …, " part.
    const std::string from = letter->name.empty() ? "" : "от " + name(letter->name) + ", ";
    lines.push_back("Последнее письмо: " + from + DateAndTime(letter->time) + " — " +
                    OutcomeText(letter->outcome, true));
  } else if (!tooltip) {
    lines.push_back("Последнее письмо: нет");
  }
  if (const auto& next = status.next_mail_poll()) {
    lines.push_back("Следующая проверка почты: " + when(*next));
  } else if (!tooltip) {
    lines.push_back("Почта не проверяется");
  }
  // The error count is shown in both styles, even when it is zero.
  lines.push_back("Ошибок с запуска: " + std::to_string(status.errors()));
  return lines;
}

}  // namespace trelvo
