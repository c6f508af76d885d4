/*
 * Turns a mail message, fed one line at a time, into its sender and its body text as UTF-8.
 * AddLine sends each line to the header reader until the first empty line, and to the body reader
 * after it. The header reader keeps only two things: whether the transfer encoding is
 * quoted-printable, and the "From" field with its folded lines. Body lines are decoded when
 * needed, converted from Windows-1251 and joined by CR LF, except after a soft break. TakeText and
 * TakeLetter hand over the result and reset the builder; MailLetterText runs this cycle over one
 * whole message.
 */
#include "gateway/mail/mail_letter.h"

#include "core/platform/codepage.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

// Gives 0–15 for a hexadecimal digit in either letter case and -1 otherwise, so the caller can
// keep an "=" that has no escape after it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Header field names and the encoding's value are compared without regard to
// letter case, as mail requires.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A longer "From" field is cut: the sender is shown, not kept.
constexpr size_t kSenderLimit = 200;

// "Name <address>" gives the address; anything else is taken as it stands.
std::string_view SenderAddress(std::string_view field) {
  // The last "<" is used, and ">" is searched from there: "Ivan <a@b>" gives "a@b". "<>" has close
  // == open + 1, so the whole field is kept instead.
  const size_t open = field.rfind('<');
  const size_t close = field.find('>', open == std::string_view::npos ? 0 : open);
  if (open != std::string_view::npos && close != std::string_view::npos && close > open + 1)
    return TrimBlanks(field.substr(open + 1, close - open - 1));
  return TrimBlanks(field);
}

}  // namespace

// Blanks are stripped before the soft-break test, so "abc= " still counts as a soft break. "=C0"
// becomes the single byte 192.
bool DecodeQuotedPrintableLine(std::string_view line, std::string& out) {
  // Blanks at a line end were added on the way and are not part of the text.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  const bool soft_break = !line.empty() && line.back() == '=';
  if (soft_break) line.remove_suffix(1);
  for (size_t i = 0; i < line.size(); ++i) {
    // Both digits must lie inside the line: a trailing "=C" stays as written.
    if (line[i] == '=' && i + 2 < line.size()) {
      const int high = HexDigit(line[i + 1]);
      const int low = HexDigit(line[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(line[i]);
  }
  return soft_break;
}

void MailLetterBuilder::AddLine(std::string_view line) {
  if (in_header_) {
    AddHeaderLine(line);
  } else {
    AddBodyLine(line);
  }
}

void MailLetterBuilder::AddHeaderLine(std::string_view line) {
  // Only the first empty line ends the header; after that, every line is body, whether empty or
  // not.
  if (line.empty()) {
    in_header_ = false;
    return;
  }
  // A continuation line belongs to whichever field started last, so a folded encoding value
  // replaces the one read before it.
  if (line.front() == ' ' || line.front() == '\t') {
    // A folded field goes on.
    if (in_encoding_field_ && !TrimBlanks(line).empty()) {
      quoted_printable_ = SameWord(TrimBlanks(line), "quoted-printable");
    }
    // Continuations are appended only while the sender is under the limit; the final cut to the
    // limit happens in TakeLetter.
    if (in_sender_field_ && sender_.size() < kSenderLimit) sender_ += line;
    return;
  }
  const size_t colon = line.find(':');
  const std::string_view name =
      colon == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(0, colon));
  // Every new field line resets both flags, so a continuation after some other field is not taken
  // as encoding or sender.
  in_encoding_field_ =
      colon != std::string_view::npos && SameWord(name, "Content-Transfer-Encoding");
  in_sender_field_ = colon != std::string_view::npos && SameWord(name, "From");
  // The first line of the field is capped at 200 bytes here.
  if (in_sender_field_) sender_ = line.substr(colon + 1, kSenderLimit);
  if (in_encoding_field_) {
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    quoted_printable_ = SameWord(value, "quoted-printable");
  }
}

void MailLetterBuilder::AddBodyLine(std::string_view line) {
  // A separator goes before every line except the first and any line after a soft break, so none
  // trails. The lines "a=", "b", "c" give "ab\r\nc".
  if (!first_body_line_ && !joined_) text_ += "\r\n";
  first_body_line_ = false;
  if (quoted_printable_) {
    std::string decoded;
    joined_ = DecodeQuotedPrintableLine(line, decoded);
    // Decoding must come first, because the escapes stand for Windows-1251 bytes.
    text_ += Cp1251ToUtf8(decoded);
  } else {
    joined_ = false;
    text_ += Cp1251ToUtf8(line);
  }
}

std::string MailLetterBuilder::TakeText() {
  std::string text = std::move(text_);
  *this = MailLetterBuilder();
  return text;
}

MailLetter MailLetterBuilder::TakeLetter() {
  // The address is taken from the raw field and cut to the limit before it is converted.
  MailLetter letter{Cp1251ToUtf8(SenderAddress(sender_).substr(0, kSenderLimit)), std::move(text_)};
  *this = MailLetterBuilder();
  return letter;
}

std::string MailLetterText(std::string_view message) {
  MailLetterBuilder builder;
  while (!message.empty()) {
    // Each LF ends a line and a CR before it is dropped. A last line with no LF is still added,
    // and a final LF adds no empty line, because the loop stops once the message is empty.
    size_t end = message.find('\n');
    std::string_view line = message.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    builder.AddLine(line);
    if (end == std::string_view::npos) break;
    message.remove_prefix(end + 1);
  }
  return builder.TakeText();
}

}  // namespace trelvo
