#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trelvo::testing {

// A real POP3 server for a test: dovecot started on a free loopback port from a
// configuration of its own in a short temporary directory, with one maildir
// user, stopped and removed with the object.
class DovecotServer {
 public:
  static constexpr const char* kLogin = "trelvo";
  static constexpr const char* kPassword = "secret";

  DovecotServer();
  ~DovecotServer();
  DovecotServer(const DovecotServer&) = delete;
  DovecotServer& operator=(const DovecotServer&) = delete;

  // Whether dovecot answers; a test without it is skipped.
  bool running() const { return pid_ > 0; }
  // "127.0.0.1:port", as the [EMail] Server setting takes it.
  std::string Address() const;
  // Puts a message (header, empty line, body; "\n" line ends) into the mailbox,
  // after the ones put before.
  void AddLetter(const std::string& message);
  // The letters in the mailbox now.
  int LetterCount() const;

 private:
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  int letters_added_ = 0;
};

// A POP3 server that follows a script, for faults that a real server does not
// make: each command word (USER, PASS, STAT, RETR, DELE, QUIT) is answered with
// the reply given for it ("+OK" when none). A reply may end in kBreak (the
// connection is closed after what came before it) or be kSilence (no answer).
class ScriptedPop3Server {
 public:
  static constexpr const char* kBreak = "<break>";
  static constexpr const char* kSilence = "<silence>";

  ScriptedPop3Server();
  ~ScriptedPop3Server();

  std::string Address() const;
  void Reply(const std::string& command, const std::string& reply);
  // Every command line received so far, in order.
  std::vector<std::string> Commands();
  // Connections the server has seen closed by the client or by a break.
  int ClosedConnections() const { return closed_; }

 private:
  void Serve();
  void Talk(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> closed_{0};
  std::mutex mutex_;
  std::map<std::string, std::string> replies_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace trelvo::testing
