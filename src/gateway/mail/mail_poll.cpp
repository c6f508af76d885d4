#include "gateway/mail/mail_poll.h"

#include <exception>
#include <vector>

#include "core/errors.h"
#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "core/workstation.h"
#include "gateway/mail/layout_12355_import.h"

namespace trelvo {
namespace {

void Report(EventJournal& journal, const std::string& text) {
  journal.AddPaneLine(JournalPane::kMemIn, text);
  journal.WriteJournal(" " + text);
}

// Two digits with a leading zero, for file names.
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

void TestMailConnection(const MailSettings& mail, Clock& clock, int timeout_ms) {
  Pop3Client client(timeout_ms);
  client.Connect(mail.server, mail.login, mail.password);
  clock.SleepMs(100);
  client.Quit();
}

MailPoll::MailPoll(Workstation& ws, Timers& timers, OikClient& client)
    : ws_(ws), timers_(timers), client_(client) {}

MailPoll::~MailPoll() { DisarmMailTimer(); }

void MailPoll::ArmMailTimer() {
  DisarmMailTimer();
  const DateTime time = ParseTime(ReadMailSettings(ws_.settings()).time);
  check_hour_ = time.hour;
  check_minute_ = time.minute;
  interval_ms_ = ws_.import_settings.period_check
                     ? 60000
                     : (time.hour * 3600 + time.minute * 60 + time.second) * 1000;
  armed_ = true;
  last_tick_ = ws_.clock().Now();
  // A period of 0:00:00 arms a timer that never fires.
  if (interval_ms_ > 0) timer_ = timers_.StartRepeating(interval_ms_, [this] { Tick(); });
  ReportNextPoll();
}

void MailPoll::DisarmMailTimer() {
  timers_.Cancel(timer_);
  timer_ = 0;
  const bool was_armed = armed_;
  armed_ = false;
  if (was_armed) ReportNextPoll();
}

void MailPoll::Tick() {
  last_tick_ = ws_.clock().Now();
  poll_failed_ = false;
  try {
    PollMail();
  } catch (const std::exception& e) {
    // Nothing may leave the timer's task; the next tick tries again.
    Report(ws_.journal(), std::string("Ошибка приёма почты: ") + e.what());
    ReportPollFailed();
  }
  ReportNextPoll();
}

void MailPoll::ReportPollFailed() {
  if (poll_failed_) return;
  poll_failed_ = true;
  if (listener_ != nullptr) listener_->MailPollFailed();
}

void MailPoll::ReportNextPoll() {
  if (listener_ == nullptr) return;
  std::optional<DateTime> next;
  if (armed_ && interval_ms_ > 0) {
    if (ws_.import_settings.period_check) {
      // Ticks a minute apart: the one that falls within the check minute polls.
      DateTime at = last_tick_.DateOnly();
      at.hour = check_hour_;
      at.minute = check_minute_;
      at.second = last_tick_.second;
      next = at > last_tick_ ? at : at.AddDays(1);
    } else {
      next = DateTime::FromSeconds(last_tick_.ToSeconds() + interval_ms_ / 1000);
    }
  }
  listener_->NextMailPollChanged(next);
}

void MailPoll::PollMail() {
  // A question asked during an import runs the event loop, where the next tick may fall.
  if (polling_) return;
  // The check mode is read at each tick: the settings dialog changes it at once.
  if (ws_.import_settings.period_check) {
    const DateTime now = ws_.clock().Now();
    if (now.hour != check_hour_ || now.minute != check_minute_) return;
  }
  polling_ = true;
  poll_failed_ = false;
  struct Done {
    MailPoll& poll;
    ~Done() {
      poll.ws_.flags.mail_import_in_progress = false;
      poll.polling_ = false;
    }
  } done{*this};

  EventJournal& journal = ws_.journal();
  journal.WriteJournal(" Соединение...");
  const MailSettings mail = ReadMailSettings(ws_.settings());
  journal.WriteJournal(" Host: " + mail.server + "; " + " UserName: " + mail.login + "; " +
                       " Password: ***");
  Pop3Client pop3(timeout_ms_);
  try {
    pop3.Connect(mail.server, mail.login, mail.password);
  } catch (const Pop3Error& e) {
    Report(journal, "Не удалось соединиться с почтовым сервером");
    journal.WriteJournal("  " + std::string(e.what()));
    ReportPollFailed();
    return;
  }
  Report(journal, "Установлено соединение с почтовым сервером");
  Report(journal, "Идет проверка почтовых сообщений");

  std::vector<MailLetter> batch;
  int marked = 0;  // letters 1 … marked are deleted when the session ends with QUIT
  try {
    const int count = pop3.Stat();
    journal.AddPaneLine(JournalPane::kMemIn, "Количество новых писем: " + std::to_string(count));
    if (count > 0) {
      journal.WriteJournal(" Обнаружено новое письмо");
      ws_.flags.mail_import_in_progress = true;
      for (int i = 1; i <= count; ++i) batch.push_back(pop3.RetrieveLetter(i));
      // Letters are deleted only once every one of them is here.
      if (ws_.import_settings.mail_del) {
        for (int i = 1; i <= count; ++i) {
          pop3.Delete(i);
          marked = i;
        }
      }
    }
    pop3.Quit();
  } catch (const Pop3Error& e) {
    // The letters fetched are imported all the same; without every letter
    // fetched none was marked, so the server keeps them for the next poll.
    Report(journal, "Ошибка обмена с почтовым сервером: " + std::string(e.what()));
    pop3.Quit();
    ReportPollFailed();
  }

  int processed = 0;
  for (size_t i = 0; i < batch.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    ImportOutcome outcome = ImportOutcome::kNotLoaded;
    try {
      outcome = ImportLayout12355Letter(ws_, &client_, batch[i].text);
    } catch (const std::exception& e) {
      Report(journal, "Письмо " + std::to_string(number) + " не загружено: " + e.what());
    }
    if (outcome != ImportOutcome::kNotLoaded) {
      ++processed;
    } else if (number <= marked) {
      KeepLetter(number, batch[i].text);
    }
    std::string().swap(batch[i].text);  // a large letter is not held past its import
    if (listener_ != nullptr) listener_->LetterHandled(batch[i].sender, outcome);
  }
  Report(journal, "Обработано писем: " + std::to_string(processed));
}

void MailPoll::KeepLetter(int number, const std::string& text) {
  const DateTime now = ws_.clock().Now();
  const std::string dir = ws_.options.day_dir + "Mail/";
  const std::string path = dir + "letter-" + std::to_string(now.year) + TwoDigits(now.month) +
                           TwoDigits(now.day) + "-" + TwoDigits(now.hour) + TwoDigits(now.minute) +
                           TwoDigits(now.second) + "-" + std::to_string(number) + ".txt";
  try {
    MakeDirectories(dir);
    WriteFileAtomically(path, Utf8ToCp1251(text));
    Report(ws_.journal(),
           "Письмо " + std::to_string(number) + " не принято и удалено с сервера; копия: " + path);
  } catch (const std::exception& e) {
    Report(ws_.journal(),
           "Письмо " + std::to_string(number) + " не принято, копия не сохранена: " + e.what());
  }
}

}  // namespace trelvo
