#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace trelvo {

// The reader cannot make a document of its input; the message says where.
class XmlParseError : public StoppingError {
 public:
  using StoppingError::StoppingError;
};

// A line that does not fit in the tokenizer's window.
class XmlLineTooLongError : public XmlParseError {
 public:
  explicit XmlLineTooLongError(int line);
};

enum class XmlTokenKind {
  kEnd,
  kDeclaration,   // "<?xml…"
  kComment,       // "<!--…", up to its first ">"
  kCData,         // "<![CDATA[…]]>"
  kEmptyElement,  // "…/>"
  kEndTag,        // "</…"
  kStartTag,
  kText,
  kOtherMarkup,  // "<!DOCTYPE…>", "<?name…?>": skipped by the parser
};

// Cuts the bytes of a document into tokens. The input is read through a window
// of 4096 bytes (or, for the large tokenizer, as large as the input): a full
// window is cut after its last line feed, and a full window without one is the
// "Line too long" error. Tokens themselves may run across window cuts.
class TXMLTokenizer {
 public:
  static constexpr size_t kWindowSize = 4096;

  // The input ends at its first zero byte.
  TXMLTokenizer(std::string_view input, bool large);

  // Reads the next token. Throws XmlLineTooLongError, or XmlParseError for a
  // tag, comment or CDATA section cut off by the end of the input.
  XmlTokenKind Next();

  // The current token: blank runs reduced to one blank and CR LF / LF CR pairs
  // removed (inside tags every line break and tab counts as a blank); CDATA as written.
  std::string_view token() const { return token_; }
  // Line of the current position, counting the line feeds between tokens.
  int line() const { return line_; }

 private:
  void Refill();
  XmlTokenKind ReadMarkup();
  XmlTokenKind ReadText();
  // Normalises raw token bytes into token_, copying only when something changes.
  void Normalise(std::string_view raw, bool in_tag);

  std::string_view input_;
  size_t pos_ = 0;
  size_t window_size_;
  size_t window_end_ = 0;  // the position where the next fill starts
  int line_ = 1;
  std::string_view token_;
  std::string scratch_;
};

// Compares the start of the text with an ASCII pattern without regard to letter case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

}  // namespace trelvo
