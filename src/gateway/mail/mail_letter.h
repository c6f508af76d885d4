#pragma once

#include <string>
#include <string_view>

namespace trelvo {

// One letter as the gateway takes it: who sent it, and its text.
struct MailLetter {
  // The address of the "From" field ("<…>" taken out), or the field as it stands.
  std::string sender;
  std::string text;
};

// Builds a letter's text from the lines of the message as they arrive, so a
// large letter is held once: the header is read for its transfer encoding only,
// the body lines are joined by CR LF, decoded first when the body is
// quoted-printable; the header gives the sender too. Parts and attachments are not looked into, and
// the bytes keep their character set (read as Windows-1251, held as UTF-8).
class MailLetterBuilder {
 public:
  void AddLine(std::string_view line);
  // The text built so far; the builder is empty afterwards.
  std::string TakeText();
  // The sender and the text; the builder is empty afterwards.
  MailLetter TakeLetter();

 private:
  void AddHeaderLine(std::string_view line);
  void AddBodyLine(std::string_view line);

  bool in_header_ = true;
  bool quoted_printable_ = false;
  bool in_encoding_field_ = false;  // the last header field read is the transfer encoding
  bool in_sender_field_ = false;    // the last header field read is "From"
  bool joined_ = false;             // the previous body line ended in a soft break
  bool first_body_line_ = true;
  std::string text_;
  std::string sender_;  // as the header has it, Windows-1251
};

// The text of one whole message, as MailLetterBuilder makes it line by line.
std::string MailLetterText(std::string_view message);

// Decodes one quoted-printable line: "=" and two hexadecimal digits become that
// byte, other "=" stay. Returns whether the line ended in a soft break ("="),
// which is then dropped.
bool DecodeQuotedPrintableLine(std::string_view line, std::string& out);

}  // namespace trelvo
