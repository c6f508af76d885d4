#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

// A failed exchange with the mail server: a negative reply, a broken
// connection or a silence past the time-out. The message says which.
class Pop3Error : public std::runtime_error {
 public:
  explicit Pop3Error(const std::string& message) : std::runtime_error(message) {}
};

// Where the reader takes its bytes from: fills up to size bytes and returns how
// many; 0 when the other side closed the connection. May throw Pop3Error.
using Pop3ByteSource = std::function<size_t(char* buffer, size_t size)>;

// Reads the server's replies line by line: the status line of every command
// and the lines of a multi-line reply up to the "." line, with the dots that
// the server doubled at line starts taken away again.
class Pop3ReplyReader {
 public:
  explicit Pop3ReplyReader(Pop3ByteSource source) : source_(std::move(source)) {}

  // The next line without its line end (CR LF, or a bare LF); the view holds
  // until the next call.
  std::string_view NextLine();
  // The status line; a reply that does not begin "+OK" is a Pop3Error with its text.
  std::string_view ReadStatus();
  // Every line of a multi-line reply, without the closing "." line.
  void ReadMultiline(const std::function<void(std::string_view line)>& take_line);
  // Drops what was read but not yet taken, as after a reconnect.
  void Reset();

 private:
  Pop3ByteSource source_;
  std::string buffer_;
  std::vector<char> chunk_;  // what one read brings
  size_t start_ = 0;         // first byte of buffer_ not yet returned
};

}  // namespace trelvo
