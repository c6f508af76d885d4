#pragma once

#include <string>

#include "core/platform/timers.h"
#include "core/text_forms.h"
#include "gateway/mail/mail_poll_listener.h"
#include "gateway/mail/pop3_client.h"

namespace trelvo {

class Clock;
class OikClient;
class Workstation;
struct MailSettings;

// Connects to the mail server with the settings given, logs in, waits 100 ms,
// logs out and disconnects: the test of the gateway start and of "Проверить
// связь". Throws Pop3Error.
void TestMailConnection(const MailSettings& mail, Clock& clock,
                        int timeout_ms = Pop3Client::kDefaultTimeoutMs);

// The gateway's mail import: a timer on the main thread whose ticks fetch every
// letter of the mailbox and import each as a layout 12355 text.
class MailPoll {
 public:
  // client is the gateway's OIK link.
  MailPoll(Workstation& ws, Timers& timers, OikClient& client);
  ~MailPoll();
  MailPoll(const MailPoll&) = delete;
  MailPoll& operator=(const MailPoll&) = delete;

  // Reads [EMail] Time: at a time of day the timer ticks every minute and polls
  // within that minute; with a period it ticks once a period, and a period of
  // 0:00:00 never. A time that is not a time of day is a ConversionError.
  void ArmMailTimer();
  void DisarmMailTimer();
  bool armed() const { return armed_; }
  // The timer's interval in milliseconds as armed (0: never ticks).
  int interval_ms() const { return interval_ms_; }

  // One tick of the timer.
  void PollMail();

  // Told of every letter, failed poll and change of the next poll's time; it
  // must outlive the poll.
  void set_listener(MailPollListener* listener) { listener_ = listener; }

  // How long the server may stay silent (connect and every reply).
  void set_timeout_ms(int ms) { timeout_ms_ = ms; }
  int timeout_ms() const { return timeout_ms_; }

 private:
  void Tick();
  // A letter the import did not take, after the server deleted it: kept in a
  // file so that nothing that arrived is lost.
  void KeepLetter(int number, const std::string& text);
  // Once a poll, however many ways it failed.
  void ReportPollFailed();
  void ReportNextPoll();

  Workstation& ws_;
  Timers& timers_;
  OikClient& client_;
  Timers::TimerId timer_ = 0;
  bool armed_ = false;
  int interval_ms_ = 0;
  int check_hour_ = 0;
  int check_minute_ = 0;
  bool polling_ = false;
  int timeout_ms_ = Pop3Client::kDefaultTimeoutMs;
  MailPollListener* listener_ = nullptr;
  bool poll_failed_ = false;
  // When the timer was armed or last ticked: a period counts from there.
  DateTime last_tick_;
};

}  // namespace trelvo
