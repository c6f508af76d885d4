#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "gateway/mail/mail_letter.h"
#include "gateway/mail/pop3_reply_reader.h"

namespace trelvo {

// "host" or "host:port"; the port is 110 unless given.
struct Pop3Address {
  std::string host;
  uint16_t port = 110;
};
// A port that is not a number from 1 to 65535 is a Pop3Error.
Pop3Address ParsePop3Address(std::string_view server);

// The few POP3 commands the mail poll needs, over a plain TCP socket, each
// reply checked for "+OK". Connecting and every reply have a time-out, so a
// silent server cannot hold the program up. Failures are Pop3Error.
class Pop3Client {
 public:
  static constexpr int kDefaultTimeoutMs = 30000;

  explicit Pop3Client(int timeout_ms = kDefaultTimeoutMs);
  ~Pop3Client();
  Pop3Client(const Pop3Client&) = delete;
  Pop3Client& operator=(const Pop3Client&) = delete;

  // Connects, reads the greeting and logs in with USER and PASS.
  void Connect(std::string_view server, const std::string& login, const std::string& password);
  bool connected() const { return socket_ >= 0; }
  // STAT: the number of letters in the mailbox.
  int Stat();
  // RETR: the lines of letter `number` (from 1), without line ends and with
  // doubled dots undone, handed over as they arrive.
  void Retrieve(int number, const std::function<void(std::string_view line)>& take_line);
  // RETR: the letter's text (MailLetterBuilder).
  std::string RetrieveText(int number);
  // RETR: the letter's sender and text (MailLetterBuilder).
  MailLetter RetrieveLetter(int number);
  // DELE: marks the letter; it goes when the session ends with QUIT.
  void Delete(int number);
  // QUIT and close; a failure of QUIT still closes. Nothing when not connected.
  void Quit();
  // Closes without QUIT, so marked letters stay.
  void Close();

 private:
  void Command(const std::string& line);
  std::string_view Reply();
  size_t Receive(char* buffer, size_t size);
  void WaitFor(short events, const char* what);

  const int timeout_ms_;
  int socket_ = -1;
  Pop3ReplyReader reader_;
};

}  // namespace trelvo
