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
  kComment,       // "<!--…-->"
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
// "Line too long" error. Tokens themselves may run across window cuts. The
// tokenizer works in place: each token is normalised over its own bytes.
class TXMLTokenizer {
 public:
  // The parser reads runs of plain tokens itself, straight from the input.
  friend class TECXMLParser;

  static constexpr size_t kWindowSize = 4096;

  // Reads the size bytes at data, rewriting them in place. The input ends at
  // its first zero byte. The large tokenizer looks for it at once; the 4096-byte
  // one leaves it to the quick reading of plain tokens, whose scans stop at a
  // zero byte, and looks for it over the rest of the input only when a token is
  // read the general way.
  TXMLTokenizer(char* data, size_t size, bool large);

  // Reads the next token. Throws XmlLineTooLongError, or XmlParseError for a
  // tag, comment or CDATA section cut off by the end of the input.
  XmlTokenKind Next();

  // The current token: blank runs reduced to one blank and CR LF / LF CR pairs
  // removed (inside tags every line break and tab counts as a blank); CDATA as written.
  std::string_view token() const { return token_; }
  // The same bytes, for the parser to rewrite in place (never made longer).
  char* MutableToken() const { return data_ + (token_.data() - input_.data()); }
  // True when the token has no byte above 127.
  bool token_is_ascii() const { return token_ascii_; }
  // False when the token has no "&", so there is no entity to decode.
  bool token_has_entity() const { return token_has_entity_; }
  // Position in a tag token of its first blank when the tokenizer saw it on
  // the way, the token's size when it has none, else npos (not known).
  size_t token_first_blank() const { return token_first_blank_; }
  // Line of the current position (counted when asked, for messages).
  int line() const;
  // Rewrites the bytes [begin, begin + size) in place with rewrite, keeping
  // the line count of messages right: line breaks that the rewriting removes
  // (or copies into the stale bytes after the shortened text) are accounted.
  template <typename Rewrite>
  auto RewriteCounted(char* begin, size_t size, Rewrite rewrite) {
    const auto before = CountLineFeeds(begin, size);
    auto result = rewrite();
    removed_line_feeds_ += before - CountLineFeeds(begin, size);
    return result;
  }

 private:
  enum : unsigned {
    kLineBreak = 1,
    kTab = 2,
    kDoubleBlank = 4,
    kAmpersand = 8,
    kNormalisedInTag = kLineBreak | kTab | kDoubleBlank,
    kNormalisedInText = kLineBreak | kDoubleBlank,
  };
  struct Scan {
    size_t stop = 0;          // the stop byte, or the end of the input
    size_t last_visible = 0;  // the last byte above 32 before it
    unsigned flags = 0;       // line breaks, tabs and double blanks seen
    unsigned flags_to_last_visible = 0;
    bool ascii = true;
  };
  Scan ScanTo(char stop, size_t from) const;
  // Moves past bytes 1 … 32 up to the window's end (once the end of the input
  // is found, there is no zero byte).
  void SkipBlanks();
  void Refill();
  // Moves to the window that holds the position; false at the end of the input.
  bool AdvanceWindow();
  // Ends the input at its first zero byte from the position on (before it
  // there is none), once.
  void FindEndOfInput();
  void EndInputAt(size_t end);
  XmlTokenKind ReadMarkup();
  XmlTokenKind ReadText();
  static XmlTokenKind MarkupKind(std::string_view raw);
  // Normalises the token's bytes [start, end) in place into token_ when needed.
  void Normalise(size_t start, size_t end, bool in_tag, bool needed);

  static long CountLineFeeds(const char* begin, size_t size);

  char* data_;
  // Line feeds before the position that rewriting in place took out of the bytes.
  long removed_line_feeds_ = 0;
  std::string_view input_;
  size_t pos_ = 0;
  size_t window_size_;
  size_t window_end_ = 0;   // the position where the next fill starts
  bool end_found_ = false;  // the input ends before its first zero byte
  std::string_view token_;
  bool token_ascii_ = true;
  bool token_has_entity_ = true;
  size_t token_first_blank_ = std::string_view::npos;
};

// Compares the start of the text with an ASCII pattern without regard to letter case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

}  // namespace trelvo
