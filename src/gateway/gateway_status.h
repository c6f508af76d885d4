#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/text_forms.h"
#include "gateway/mail/mail_poll_listener.h"
#include "import/import_outcome.h"

namespace trelvo {

class Clock;

// One file or letter the gateway handled: its name (the sender of a letter),
// when its handling ended and how.
struct HandledItem {
  std::string name;
  DateTime time;
  ImportOutcome outcome = ImportOutcome::kLoaded;
};

// The gateway at a glance: since when the import directory is missing, the
// last file and the last letter handled, when the mail is checked next, and the
// errors since the program started. An error is a file or a letter that was
// refused or failed, or loaded with errors (each counted once, however many of
// its values failed), a mail poll that could not reach the server or broke
// off, and the import directory going missing. Whoever shows it subscribes and is told
// of every change, on the main thread that does the gateway's work.
class GatewayStatus : public MailPollListener {
 public:
  using SubscriptionId = int;

  explicit GatewayStatus(Clock& clock) : clock_(clock) {}
  GatewayStatus(const GatewayStatus&) = delete;
  GatewayStatus& operator=(const GatewayStatus&) = delete;

  // A file of the watched directory, by its name within it.
  void FileHandled(const std::string& file_name, ImportOutcome outcome);
  void LetterHandled(const std::string& sender, ImportOutcome outcome) override;
  void MailPollFailed() override;
  void NextMailPollChanged(const std::optional<DateTime>& next) override;
  // The watched import directory went missing (true), or is watched again.
  void ImportDirectoryMissing(bool missing);

  const std::optional<HandledItem>& last_file() const { return last_file_; }
  const std::optional<HandledItem>& last_letter() const { return last_letter_; }
  const std::optional<DateTime>& next_mail_poll() const { return next_mail_poll_; }
  const std::optional<DateTime>& directory_missing_since() const { return missing_since_; }
  int errors() const { return errors_; }

  // on_change runs after every change; a subscriber may unsubscribe inside it.
  SubscriptionId Subscribe(std::function<void()> on_change);
  void Unsubscribe(SubscriptionId id);

 private:
  void Handled(std::optional<HandledItem>& last, const std::string& name, ImportOutcome outcome);
  void Changed();

  Clock& clock_;
  std::optional<HandledItem> last_file_;
  std::optional<HandledItem> last_letter_;
  std::optional<DateTime> next_mail_poll_;
  std::optional<DateTime> missing_since_;
  int errors_ = 0;
  std::map<SubscriptionId, std::function<void()>> subscribers_;
  SubscriptionId last_id_ = 0;
};

// How the status is put into words: in full on the gateway page; for the
// tray's small tooltip, without what has not happened yet and with long names cut.
enum class StatusTextStyle { kPage, kTooltip };

// "Директория импорта недоступна с 10:31" while it is missing,
// "Последний файл: plan.xml, 12.12.2026 10:31 — загружен", "Последнее письмо: …",
// "Следующая проверка почты: 10:45" (with the date when it is not today) or
// "Почта не проверяется", "Ошибок с запуска: 2". now tells what today is.
std::vector<std::string> GatewayStatusLines(const GatewayStatus& status, const DateTime& now,
                                            StatusTextStyle style);

}  // namespace trelvo
