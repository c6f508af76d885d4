/*
 * Speaks the POP3 commands of the mail poll over a non-blocking TCP socket, with a time-out on
 * every wait. Connect resolves the host and tries each address until one connects, then resets the
 * reply reader, reads the greeting and logs in. Command sends whole lines; replies come through
 * reader_, which pulls bytes through Receive. Any socket failure closes the socket, after which
 * connected() is false and Command and Receive throw. Calls go Connect, then STAT, RETR and DELE
 * as needed, then Quit, because DELE marks take effect only when the session ends with QUIT.
 */
#include "gateway/mail/pop3_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text_forms.h"
#include "gateway/mail/mail_letter.h"

namespace trelvo {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

// Only a single colon splits off a port. With no colon, or more than one (as in "::1"), the whole
// text is the host on port 110. "mail:995" gives port 995, while "mail:0" or "mail:x" throw.
Pop3Address ParsePop3Address(std::string_view server) {
  server = TrimBlanks(server);
  Pop3Address address;
  const size_t colon = server.rfind(':');
  if (colon == std::string_view::npos || server.find(':') != colon) {
    address.host = std::string(server);
    return address;
  }
  address.host = std::string(server.substr(0, colon));
  const std::optional<int64_t> port = TryParseInteger(server.substr(colon + 1));
  if (!port || *port < 1 || *port > 65535)
    throw Pop3Error("неверный порт почтового сервера: " + std::string(server.substr(colon + 1)));
  address.port = static_cast<uint16_t>(*port);
  return address;
}

Pop3Client::Pop3Client(int timeout_ms)
    : timeout_ms_(timeout_ms),
      reader_([this](char* buffer, size_t size) { return Receive(buffer, size); }) {}

Pop3Client::~Pop3Client() { Close(); }

// Each retry after EINTR waits the full time-out again. On a time-out or error the socket is
// closed first, so connected() is false when the Pop3Error arrives.
void Pop3Client::WaitFor(short events, const char* what) {
  pollfd p{socket_, events, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, timeout_ms_);
    if (ready > 0) return;
    if (ready == 0) {
      Close();
      throw Pop3Error(std::string("нет ответа почтового сервера (") + what + ")");
    }
    if (errno != EINTR) {
      const int error = errno;
      Close();
      throw Pop3Error(ErrnoText(error));
    }
  }
}

void Pop3Client::Connect(std::string_view server, const std::string& login,
                         const std::string& password) {
  Close();
  const Pop3Address address = ParsePop3Address(server);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // The port is passed as a decimal service string.
  const int resolved =
      ::getaddrinfo(address.host.c_str(), std::to_string(address.port).c_str(), &hints, &found);
  if (resolved != 0)
    throw Pop3Error("адрес " + address.host + " не найден: " + ::gai_strerror(resolved));
  std::string failure = "нет адресов";
  // The loop stops at the first address that leaves socket_ open. Each failure records its reason,
  // so the error thrown names the last one.
  for (addrinfo* a = found; a != nullptr && socket_ < 0; a = a->ai_next) {
    socket_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (socket_ < 0) {
      failure = ErrnoText(errno);
      continue;
    }
    // A non-blocking connect normally returns EINPROGRESS; completion is judged by polling for
    // writability and then reading SO_ERROR.
    if (::connect(socket_, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      failure = ErrnoText(errno);
      Close();
      continue;
    }
    pollfd p{socket_, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    const int ready = ::poll(&p, 1, timeout_ms_);
    if (ready <= 0) {
      failure = ready == 0 ? "время ожидания соединения истекло" : ErrnoText(errno);
      Close();
    } else if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      failure = ErrnoText(error != 0 ? error : errno);
      Close();
    }
  }
  ::freeaddrinfo(found);
  if (socket_ < 0) throw Pop3Error("нет соединения с " + address.host + ": " + failure);
  // Drops bytes left over from any earlier connection, so the greeting is read fresh.
  reader_.Reset();
  try {
    Reply();  // the greeting
    Command("USER " + login);
    Reply();
    Command("PASS " + password);
    Reply();
  } catch (const Pop3Error&) {
    // Sends QUIT if the socket is still open, and closes it either way before the error is
    // rethrown.
    Quit();
    throw;
  }
}

int Pop3Client::Stat() {
  Command("STAT");
  const std::string_view reply = Reply();
  // "+OK count size"
  std::string_view rest = TrimBlanks(reply.substr(3));
  const std::optional<int64_t> count = TryParseInteger(rest.substr(0, rest.find(' ')));
  if (!count || *count < 0 || *count > 1000000)
    throw Pop3Error("непонятный ответ на STAT: " + std::string(reply.substr(0, 200)));
  return static_cast<int>(*count);
}

void Pop3Client::Retrieve(int number, const std::function<void(std::string_view line)>& take_line) {
  Command("RETR " + std::to_string(number));
  // The status line is checked before any letter line is read; views passed to take_line hold only
  // during that call.
  Reply();
  reader_.ReadMultiline(take_line);
}

std::string Pop3Client::RetrieveText(int number) { return RetrieveLetter(number).text; }

MailLetter Pop3Client::RetrieveLetter(int number) {
  MailLetterBuilder letter;
  // Each line goes straight into the builder, so the raw letter is never held whole as well.
  Retrieve(number, [&letter](std::string_view line) { letter.AddLine(line); });
  return letter.TakeLetter();
}

void Pop3Client::Delete(int number) {
  Command("DELE " + std::to_string(number));
  Reply();
}

void Pop3Client::Quit() {
  if (!connected()) return;
  try {
    Command("QUIT");
    Reply();
  } catch (const Pop3Error&) {
    // Closed either way; the letters marked are then kept by the server.
  }
  Close();
}

void Pop3Client::Close() {
  // Safe to call repeatedly: socket_ is -1 afterwards.
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

void Pop3Client::Command(const std::string& line) {
  if (!connected()) throw Pop3Error("нет соединения с почтовым сервером");
  const std::string bytes = line + "\r\n";
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
    // signal.
    const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      // A partial send loops on with the rest of the bytes.
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitFor(POLLOUT, "отправка команды");
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      const int error = errno;
      Close();
      throw Pop3Error("соединение разорвано: " + ErrnoText(error));
    }
  }
}

std::string_view Pop3Client::Reply() { return reader_.ReadStatus(); }

// Returns 0 on an orderly close after closing the socket; the reader turns that 0 into a
// Pop3Error.
size_t Pop3Client::Receive(char* buffer, size_t size) {
  if (!connected()) throw Pop3Error("нет соединения с почтовым сервером");
  for (;;) {
    const ssize_t n = ::recv(socket_, buffer, size, 0);
    if (n >= 0) {
      if (n == 0) Close();
      return static_cast<size_t>(n);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitFor(POLLIN, "ожидание ответа");
    } else if (errno != EINTR) {
      const int error = errno;
      Close();
      throw Pop3Error("соединение разорвано: " + ErrnoText(error));
    }
  }
}

}  // namespace trelvo
