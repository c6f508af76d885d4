/*
 * Cuts the server's byte stream into lines. buffer_ collects bytes from the source, and start_
 * marks the first byte not yet returned. Lines are views into buffer_, so the next read may move
 * them. ReadStatus and ReadMultiline are both built on NextLine.
 */
#include "gateway/mail/pop3_reply_reader.h"

#include <cstring>

namespace trelvo {
namespace {

constexpr size_t kChunk = 64 * 1024;
// A line longer than this is no mail any more but a server gone wrong.
constexpr size_t kMaxLine = 64 * 1024 * 1024;

}  // namespace

std::string_view Pop3ReplyReader::NextLine() {
  // After a refill, the search resumes where the old bytes ended, so bytes already scanned are not
  // scanned again.
  size_t searched = start_;
  for (;;) {
    const char* found = static_cast<const char*>(
        std::memchr(buffer_.data() + searched, '\n', buffer_.size() - searched));
    if (found != nullptr) {
      const size_t end = static_cast<size_t>(found - buffer_.data());
      size_t length = end - start_;
      if (length > 0 && buffer_[end - 1] == '\r') --length;
      std::string_view line(buffer_.data() + start_, length);
      start_ = end + 1;
      return line;
    }
    if (buffer_.size() - start_ > kMaxLine) throw Pop3Error("слишком длинная строка ответа");
    // Keep only the unfinished line, then read more after it.
    buffer_.erase(0, start_);
    start_ = 0;
    searched = buffer_.size();
    chunk_.resize(kChunk);
    const size_t got = source_(chunk_.data(), chunk_.size());
    // A source returning 0 means the peer closed the connection while a line was still unfinished.
    if (got == 0) throw Pop3Error("соединение разорвано сервером");
    buffer_.append(chunk_.data(), got);
  }
}

std::string_view Pop3ReplyReader::ReadStatus() {
  const std::string_view line = NextLine();
  if (line.substr(0, 3) != "+OK") {
    throw Pop3Error("ответ сервера: " + std::string(line.substr(0, 200)));
  }
  return line;
}

void Pop3ReplyReader::ReadMultiline(const std::function<void(std::string_view line)>& take_line) {
  for (;;) {
    std::string_view line = NextLine();
    if (line == ".") return;
    // Undoes dot-stuffing: "..x" becomes ".x", while a lone "." ends the reply one line earlier.
    if (!line.empty() && line.front() == '.') line.remove_prefix(1);
    take_line(line);
  }
}

void Pop3ReplyReader::Reset() {
  buffer_.clear();
  start_ = 0;
}

}  // namespace trelvo
