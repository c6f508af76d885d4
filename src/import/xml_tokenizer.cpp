/*
 * Splits XML bytes into tokens. Next refills the window when the position passes its end, skips
 * blank bytes while counting line feeds, and hands a "<" to ReadMarkup and anything else to
 * ReadText. Both of these search the whole input, so the window bounds only where a token may
 * start. Each token is left in token_, pointing into the input or into scratch_, which the next
 * normalised token overwrites.
 */
#include "import/xml_tokenizer.h"

#include <algorithm>
#include <cstring>

namespace trelvo {
namespace {

constexpr std::string_view kCDataStart = "<![CDATA[";
constexpr std::string_view kCDataEnd = "]]>";

// Only A to Z change, so bytes above 127 compare exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

// True when normalising the bytes would change them.
bool NeedsNormalising(std::string_view raw, bool in_tag) {
  // Matches the changes Normalise makes; a lone CR in text also leads to a copy even when the
  // result ends up equal.
  char previous = 0;
  for (char c : raw) {
    if (c == '\r' || c == '\n' || (in_tag && c == '\t') || (c == ' ' && previous == ' '))
      return true;
    previous = c;
  }
  return false;
}

// Removes every occurrence of a two-byte pair.
void RemovePairs(std::string& text, char first, char second) {
  // Pairs are removed only whole: in "x\n\r\ny" this pass takes out "\r\n" and leaves "x\ny"; a
  // lone CR or LF stays.
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == first && i + 1 < text.size() && text[i + 1] == second) {
      ++i;
      continue;
    }
    text[out++] = text[i];
  }
  text.resize(out);
}

}  // namespace

XmlLineTooLongError::XmlLineTooLongError(int line)
    : XmlParseError("Line too long on line " + std::to_string(line)) {}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

// The large window is at least 4096 bytes, so a small input is read the same way by both
// tokenizers.
TXMLTokenizer::TXMLTokenizer(std::string_view input, bool large) : input_(input) {
  if (const void* zero = std::memchr(input_.data(), 0, input_.size())) {
    input_ = input_.substr(0, static_cast<const char*>(zero) - input_.data());
  }
  window_size_ = large ? std::max(kWindowSize, input_.size()) : kWindowSize;
}

// With a 4096-byte window and 10000 bytes left, a line feed is sought backwards from start + 4094
// down to start + 1; one at 4000 sets window_end_ to 4001.
void TXMLTokenizer::Refill() {
  const size_t start = window_end_;
  if (input_.size() - start < window_size_) {
    window_end_ = input_.size();  // the last fill: the window is not full
    return;
  }
  // A full window is cut after its last line feed between its second and its
  // second-to-last byte; the rest waits for the next fill.
  const size_t first = start + 1;
  const size_t last = start + window_size_ - 2;
  for (size_t i = last + 1; i-- > first;) {
    if (input_[i] == '\n') {
      window_end_ = i + 1;
      return;
    }
  }
  throw XmlLineTooLongError(line_);
}

XmlTokenKind TXMLTokenizer::Next() {
  for (;;) {
    while (pos_ >= window_end_ && window_end_ < input_.size()) Refill();
    if (pos_ >= input_.size()) {
      token_ = {};
      return XmlTokenKind::kEnd;
    }
    // Blanks are skipped only up to the window's end; a run that reaches it goes round the loop
    // for the next fill.
    while (pos_ < window_end_ && IsBlankByte(input_[pos_])) {
      if (input_[pos_] == '\n') ++line_;
      ++pos_;
    }
    if (pos_ < window_end_) break;
  }
  return input_[pos_] == '<' ? ReadMarkup() : ReadText();
}

XmlTokenKind TXMLTokenizer::ReadMarkup() {
  const size_t start = pos_;
  // The closing ">" is sought over the whole input, so a tag may cross window cuts; a comment ends
  // at its first ">".
  size_t close = input_.find('>', start);
  if (close == std::string_view::npos) {
    throw XmlParseError("Тег не закрыт до конца файла (строка " + std::to_string(line_) + ")");
  }
  std::string_view raw = input_.substr(start, close + 1 - start);
  if (StartsWithIgnoreCase(raw, kCDataStart)) {
    // Widens the token ">" by ">" until it ends in "]]>", so a ">" inside the section stays part
    // of it.
    while (!raw.ends_with(kCDataEnd)) {
      close = input_.find('>', close + 1);
      if (close == std::string_view::npos) {
        throw XmlParseError("Раздел CDATA не закрыт до конца файла (строка " +
                            std::to_string(line_) + ")");
      }
      raw = input_.substr(start, close + 1 - start);
    }
    pos_ = close + 1;
    token_ = raw;
    return XmlTokenKind::kCData;
  }
  pos_ = close + 1;
  XmlTokenKind kind;
  // Declarations and comments are tested before "/>", and "/>" before "</", so "</a/>" is an empty
  // element and "<?xml-stylesheet…?>" a declaration.
  if (StartsWithIgnoreCase(raw, "<?xml")) {
    kind = XmlTokenKind::kDeclaration;
  } else if (StartsWithIgnoreCase(raw, "<!--")) {
    kind = XmlTokenKind::kComment;
  } else if (raw.ends_with("/>")) {
    kind = XmlTokenKind::kEmptyElement;
  } else if (raw.starts_with("</")) {
    kind = XmlTokenKind::kEndTag;
  } else if (raw.starts_with("<!") || raw.starts_with("<?")) {
    kind = XmlTokenKind::kOtherMarkup;
  } else {
    kind = XmlTokenKind::kStartTag;
  }
  // Comments and declarations are normalised like text; every other markup, including skipped
  // markup, like a tag.
  Normalise(raw, kind != XmlTokenKind::kComment && kind != XmlTokenKind::kDeclaration);
  return kind;
}

XmlTokenKind TXMLTokenizer::ReadText() {
  const size_t start = pos_;
  // Text runs up to the next "<" or the end of the input, and pos_ stays on that "<" for the next
  // call; leading blanks were already skipped by Next.
  size_t end = input_.find('<', start);
  if (end == std::string_view::npos) end = input_.size();
  pos_ = end;
  while (end > start && IsBlankByte(input_[end - 1])) --end;
  Normalise(input_.substr(start, end - start), false);
  return XmlTokenKind::kText;
}

// In a tag "<a\r\n  b>" becomes "<a   b>" and then "<a b>"; in text "x\r\n  y" becomes "x  y" and
// then "x y".
void TXMLTokenizer::Normalise(std::string_view raw, bool in_tag) {
  if (!NeedsNormalising(raw, in_tag)) {
    token_ = raw;
    return;
  }
  scratch_.assign(raw);
  if (in_tag) {
    // A tag written over several lines: its line breaks separate like blanks.
    std::replace_if(
        scratch_.begin(), scratch_.end(),
        [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  } else {
    RemovePairs(scratch_, '\r', '\n');
    RemovePairs(scratch_, '\n', '\r');
  }
  // Collapses runs of the space byte only; other blank bytes left in text stay as they are.
  const auto last = std::unique(scratch_.begin(), scratch_.end(),
                                [](char a, char b) { return a == ' ' && b == ' '; });
  scratch_.erase(last, scratch_.end());
  token_ = scratch_;
}

}  // namespace trelvo
