/*
 * Starts POP3 servers on the loopback interface for tests. DovecotServer writes a dovecot
 * configuration, a password file and a maildir into a short temporary directory, forks dovecot in
 * the foreground and waits until its port answers; letters go straight into the maildir on disk.
 * ScriptedPop3Server binds a listener and serves one connection at a time on its own thread,
 * answering each command word from a table that the test fills with Reply. The test thread and the
 * server thread share that table and the command log under mutex_, and the atomic stop_ ends both
 * poll loops at their next 50 ms timeout once the destructor sets it.
 */
#include "support/mail_servers.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/sandbox.h"

namespace trelvo::testing {
namespace {

namespace fs = std::filesystem;
// Owner of the maildir files; the same id appears as uid and gid in the generated userdb section.
constexpr uid_t kNobody = 65534;

// Binding to port 0 makes the kernel pick a free port, read back by getsockname; the socket is
// then closed so dovecot can bind that port itself.
int FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(s);
  return ntohs(a.sin_port);
}

// A successful connect means something is listening; the constructor polls this to learn that
// dovecot is up.
bool Answers(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// send may write only part of the bytes, so it loops; it gives up silently on an error or a closed
// peer, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
void SendAll(int s, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

DovecotServer::DovecotServer() {
  // Without the binary pid_ stays -1, so running() is false and the test is skipped.
  if (::access("/usr/sbin/dovecot", X_OK) != 0) return;
  // Dovecot's sockets live under base_dir, and a socket path is limited to 107 bytes.
  std::string templ = "/tmp/tdv-XXXXXX";
  if (!::mkdtemp(templ.data())) return;
  dir_ = templ;
  ::chmod(dir_.c_str(), 0755);
  port_ = FreeLoopbackPort();
  const std::string maildir = dir_ + "/mail/" + kLogin + "/Maildir";
  for (const char* sub : {"/new", "/cur", "/tmp"}) fs::create_directories(maildir + sub);
  fs::create_directories(dir_ + "/base");
  fs::create_directories(dir_ + "/state");
  // The iterator does not visit its root, so the mail directory itself is changed on the next
  // line.
  for (const auto& entry : fs::recursive_directory_iterator(dir_ + "/mail"))
    ::chown(entry.path().c_str(), kNobody, kNobody);
  ::chown((dir_ + "/mail").c_str(), kNobody, kNobody);
  // One user, with the password stored as plain text.
  WriteText(dir_ + "/passwd", std::string(kLogin) + ":{PLAIN}" + kPassword + "\n");
  WriteText(dir_ + "/dovecot.conf",
            "base_dir = " + dir_ + "/base\n" + "state_dir = " + dir_ + "/state\n" +
                "log_path = " + dir_ + "/dovecot.log\n" +
                "protocols = pop3\n"
                "listen = 127.0.0.1\n"
                "ssl = no\n"
                "disable_plaintext_auth = no\n"
                "mail_location = maildir:" +
                dir_ + "/mail/%u/Maildir\n" +
                "default_internal_user = nobody\n"
                "default_login_user = nobody\n"
                "default_internal_group = nogroup\n"
                "service pop3-login {\n  inet_listener pop3 {\n    port = " +
                std::to_string(port_) +
                "\n  }\n}\n"
                "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " +
                dir_ + "/passwd\n}\n" +
                // A wrong password fails at once instead of after the usual delay.
                "passdb {\n  driver = static\n  args = nopassword=y nodelay=y\n"
                "  result_success = return-fail\n}\n"
                "userdb {\n  driver = static\n  args = uid=65534 gid=65534 home=" +
                dir_ + "/mail/%u\n}\n");
  ::unlink((dir_ + "/base/master.pid").c_str());
  const std::string conf = dir_ + "/dovecot.conf";
  const std::string out = dir_ + "/out.txt";
  // The child sends its output and errors to out.txt and runs dovecot in the foreground (-F), so
  // pid_ is dovecot itself; exit code 127 marks a failed exec.
  pid_ = ::fork();
  if (pid_ == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execl("/usr/sbin/dovecot", "dovecot", "-F", "-c", conf.c_str(), nullptr);
    ::_exit(127);
  }
  // Up to ten seconds for the port to accept; on a failed fork or a timeout any child is killed
  // and reaped, and pid_ -1 keeps the destructor from signalling it again.
  if (pid_ < 0 || !WaitFor([this] { return Answers(port_); }, std::chrono::seconds(10))) {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
}

// SIGTERM then waitpid, so dovecot has stopped before its directory is removed; the error_code
// form of remove_all keeps the destructor from throwing.
DovecotServer::~DovecotServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

std::string DovecotServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

void DovecotServer::AddLetter(const std::string& message) {
  ++letters_added_;
  // Names that sort in the order the letters were added.
  char name[64];
  // Numbers from 1000000001 on all have ten digits, so string order equals numeric order.
  std::snprintf(name, sizeof name, "%010d.M%dP1.trelvo", 1000000000 + letters_added_,
                letters_added_);
  const std::string maildir = dir_ + "/mail/" + kLogin + "/Maildir";
  const std::string tmp = maildir + "/tmp/" + name;
  // Written under tmp and then renamed into new, as maildir delivery does, so the server never
  // sees a half-written letter.
  WriteText(tmp, message);
  ::chown(tmp.c_str(), kNobody, kNobody);
  ::chmod(tmp.c_str(), 0644);
  fs::rename(tmp, maildir + "/new/" + name);
}

// Letters in both new and cur are counted; tmp is not.
int DovecotServer::LetterCount() const {
  int count = 0;
  const std::string maildir = dir_ + "/mail/" + kLogin + "/Maildir";
  for (const char* sub : {"/new", "/cur"}) {
    for (const auto& entry : fs::directory_iterator(maildir + sub)) {
      (void)entry;
      ++count;
    }
  }
  return count;
}

ScriptedPop3Server::ScriptedPop3Server() {
  // Port 0 again lets the kernel choose, and the chosen port is read back after listen.
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener_, 8);
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
  port_ = ntohs(a.sin_port);
  // The thread starts last, once listener_ and port_ are set.
  thread_ = std::thread([this] { Serve(); });
}

ScriptedPop3Server::~ScriptedPop3Server() {
  // Serve and Talk check stop_ at each 50 ms idle poll, so the join returns soon; the listener is
  // closed only after the thread is gone.
  stop_ = true;
  thread_.join();
  ::close(listener_);
}

std::string ScriptedPop3Server::Address() const { return "127.0.0.1:" + std::to_string(port_); }

void ScriptedPop3Server::Reply(const std::string& command, const std::string& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A later reply for the same word replaces the earlier one.
  replies_[command] = reply;
}

std::vector<std::string> ScriptedPop3Server::Commands() {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

// Connections are served one at a time: a second client waits in the backlog until Talk returns.
void ScriptedPop3Server::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Talk(connection);
    ::close(connection);
    // Counts every end of a conversation, whether by the client, QUIT, a break or stop.
    ++closed_;
  }
}

void ScriptedPop3Server::Talk(int connection) {
  SendAll(connection, "+OK scripted\r\n");
  // Bytes after the last CRLF wait here for the rest of their line.
  std::string pending;
  while (!stop_) {
    pollfd p{connection, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;  // the client closed
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find("\r\n")) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 2);
      // The word is the text before the first space, or the whole line when there is none; the map
      // lookup is case-sensitive, so lowercase commands get +OK.
      const std::string word = line.substr(0, line.find(' '));
      std::string reply = "+OK";
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Every line is logged, silent ones included, before its reply is chosen.
        commands_.push_back(line);
        const auto found = replies_.find(word);
        if (found != replies_.end()) reply = found->second;
      }
      // No answer, but the connection stays open and further lines are still read.
      if (reply == kSilence) continue;
      const size_t cut = reply.find(kBreak);
      if (cut != std::string::npos) {
        // The part before the marker goes out without a line end; returning then lets Serve close
        // the connection.
        SendAll(connection, reply.substr(0, cut));
        return;
      }
      SendAll(connection, reply + "\r\n");
      // QUIT ends the conversation after its reply is sent.
      if (word == "QUIT") return;
    }
  }
}

}  // namespace trelvo::testing
