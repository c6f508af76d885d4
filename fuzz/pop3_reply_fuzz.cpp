// Bytes from a mail server, handed over in pieces of varying size: the status
// lines and a multi-line reply read into a letter's sender and text, whatever arrives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gateway/mail/mail_letter.h"
#include "gateway/mail/pop3_reply_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets the size of the pieces the "socket" delivers.
  const size_t piece = 1 + data[0] % 61;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  trelvo::Pop3ReplyReader reader([&rest, piece](char* buffer, size_t capacity) {
    const size_t n = std::min({rest.size(), piece, capacity});
    std::copy_n(rest.data(), n, buffer);
    rest.remove_prefix(n);
    return n;
  });
  try {
    reader.ReadStatus();
    trelvo::MailLetterBuilder letter;
    reader.ReadMultiline([&letter](std::string_view line) { letter.AddLine(line); });
    (void)letter.TakeLetter();
    reader.ReadStatus();
  } catch (const trelvo::Pop3Error&) {
  }
  return 0;
}
