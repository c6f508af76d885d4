#include "import/xml/xml_tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "import/xml/xml_bytes.h"

namespace trelvo {
namespace {

constexpr std::string_view kCDataStart = "<![CDATA[";
constexpr std::string_view kCDataEnd = "]]>";
constexpr std::string_view kCommentStart = "<!--";
constexpr std::string_view kCommentEnd = "-->";

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Removes every occurrence of a two-byte pair; returns the new size.
size_t RemovePairs(char* text, size_t size, char first, char second) {
  size_t out = 0;
  for (size_t i = 0; i < size; ++i) {
    if (text[i] == first && i + 1 < size && text[i + 1] == second) {
      ++i;
      continue;
    }
    text[out++] = text[i];
  }
  return out;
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

TXMLTokenizer::TXMLTokenizer(char* data, size_t size, bool large)
    : data_(data), input_(data, size) {
  if (large) FindEndOfInput();
  window_size_ = large ? std::max(kWindowSize, input_.size()) : kWindowSize;
}

void TXMLTokenizer::FindEndOfInput() {
  if (end_found_) return;
  end_found_ = true;
  const size_t from = std::min(pos_, input_.size());
  if (const void* zero = std::memchr(input_.data() + from, 0, input_.size() - from)) {
    EndInputAt(static_cast<const char*>(zero) - input_.data());
  }
}

void TXMLTokenizer::EndInputAt(size_t end) {
  input_ = input_.substr(0, end);
  window_end_ = std::min(window_end_, end);
  end_found_ = true;
}

bool TXMLTokenizer::AdvanceWindow() {
  while (pos_ >= window_end_ && window_end_ < input_.size()) Refill();
  return pos_ < window_end_;
}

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
  const size_t feed = xml_bytes::LastLineFeed(input_.data(), first, last + 1);
  if (feed != last + 1) {
    // A zero byte before the cut is found by the scans before they pass it.
    window_end_ = feed + 1;
    return;
  }
  // No line feed: the line is too long, unless the input ends in this window.
  if (!end_found_) {
    if (const void* zero = std::memchr(input_.data() + start, 0, window_size_)) {
      EndInputAt(static_cast<const char*>(zero) - input_.data());
      window_end_ = input_.size();  // the last fill
      return;
    }
  }
  throw XmlLineTooLongError(line());
}

XmlTokenKind TXMLTokenizer::Next() {
  FindEndOfInput();
  for (;;) {
    while (pos_ >= window_end_ && window_end_ < input_.size()) Refill();
    if (pos_ >= input_.size()) {
      token_ = {};
      return XmlTokenKind::kEnd;
    }
    SkipBlanks();
    if (pos_ < window_end_) break;
  }
  return input_[pos_] == '<' ? ReadMarkup() : ReadText();
}

long TXMLTokenizer::CountLineFeeds(const char* begin, size_t size) {
  return static_cast<long>(std::count(begin, begin + size, '\n'));
}

int TXMLTokenizer::line() const {
  // The reading may have removed line breaks in place: those are added back.
  return 1 + static_cast<int>(CountLineFeeds(data_, pos_) + removed_line_feeds_);
}

void TXMLTokenizer::SkipBlanks() { pos_ = xml_bytes::SkipBlanks(input_.data(), pos_, window_end_); }

namespace {

using xml_bytes::kPlain;

// The first byte at or after p that is not plain.
const unsigned char* SkipPlain(const unsigned char* p, const unsigned char* end) {
  // Tokens are mostly short: the first bytes one by one.
  for (const unsigned char* first = end - p > 16 ? p + 16 : end; p < first; ++p) {
    if (!kPlain[*p]) return p;
  }
#ifdef TRELVO_XML_SSE2
  // Bytes 33 … 127 compare as signed bytes not below 33; the rest are negative or small.
  const __m128i below_33 = _mm_set1_epi8(33);
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i ampersand = _mm_set1_epi8('&');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, below_33), _mm_cmpeq_epi8(v, less)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, greater), _mm_cmpeq_epi8(v, ampersand)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  while (p < end && kPlain[*p]) ++p;
  return p;
}

}  // namespace

TXMLTokenizer::Scan TXMLTokenizer::ScanTo(char stop, size_t from) const {
  // One pass finds the end and notes whether the normalising rules have anything to do.
  const auto* const begin = reinterpret_cast<const unsigned char*>(input_.data());
  const auto* const end = begin + input_.size();
  const auto* p = begin + from;
  const auto stop_byte = static_cast<unsigned char>(stop);
  Scan scan;
  unsigned running = 0;
  bool ascii = true;
  bool previous_blank = false;
#ifdef TRELVO_XML_SSE2
  // Sixteen bytes at a time, as bit masks with one bit per byte.
  const __m128i stop_v = _mm_set1_epi8(stop);
  const __m128i below_33 = _mm_set1_epi8(33);
  auto mask = [](__m128i v, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
  };
  // Most tokens are short: the first bytes go the plain way.
  p = SkipPlain(p, end);
  if (p != begin + from) {
    scan.last_visible = p - 1 - begin;
  }
  if (p < end && *p == stop_byte) {
    scan.stop = p - begin;
    return scan;
  }
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, stop_v)));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
    const unsigned blank =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, below_33))) & ~high;
    const unsigned spaces = mask(v, ' ');
    const unsigned breaks = mask(v, '\r') | mask(v, '\n');
    const unsigned tabs = mask(v, '\t');
    const unsigned ampersands = mask(v, '&');
    const unsigned doubles = spaces & ((spaces << 1) | (previous_blank ? 1u : 0u));
    const int n = stops != 0 ? std::countr_zero(stops) : 16;
    const unsigned valid = n == 16 ? 0xFFFFu : (1u << n) - 1;
    auto flags_in = [&](unsigned bits) {
      return ((breaks & bits) != 0 ? kLineBreak : 0u) | ((tabs & bits) != 0 ? kTab : 0u) |
             ((doubles & bits) != 0 ? kDoubleBlank : 0u) |
             ((ampersands & bits) != 0 ? kAmpersand : 0u);
    };
    if ((high & valid) != 0) ascii = false;
    const unsigned visible = ~blank & valid;
    if (visible != 0) {
      const int last = std::bit_width(visible) - 1;
      scan.flags_to_last_visible = running | flags_in((2u << last) - 1);
      scan.last_visible = p - begin + last;
    }
    running |= flags_in(valid);
    if (stops != 0) {
      scan.stop = p + n - begin;
      scan.flags = running;
      scan.ascii = ascii;
      return scan;
    }
    previous_blank = (spaces >> 15) != 0;
    p += 16;
  }
#endif
  for (;;) {
    const auto* const run = p;
    while (p < end && kPlain[*p]) ++p;
    if (p != run) {
      scan.flags_to_last_visible = running;
      scan.last_visible = p - 1 - begin;
      previous_blank = false;
    }
    if (p == end) break;
    const unsigned char c = *p;
    if (c == stop_byte) break;
    if (c > ' ') {
      if (c >= 0x80) ascii = false;
      if (c == '&') running |= kAmpersand;
      scan.flags_to_last_visible = running;
      scan.last_visible = p - begin;
      previous_blank = false;
    } else if (c == ' ') {
      if (previous_blank) running |= kDoubleBlank;
      previous_blank = true;
    } else {
      if (c == '\r' || c == '\n') running |= kLineBreak;
      if (c == '\t') running |= kTab;
      previous_blank = false;
    }
    ++p;
  }
  scan.stop = p - begin;
  scan.flags = running;
  scan.ascii = ascii;
  return scan;
}

XmlTokenKind TXMLTokenizer::ReadMarkup() {
  const size_t start = pos_;
  // Most tags hold nothing but a name, or a name and a blank before attributes.
  const auto* const begin = reinterpret_cast<const unsigned char*>(input_.data());
  const auto* const end = begin + input_.size();
  const auto* const p = SkipPlain(begin + start + 1, end);
  token_first_blank_ = std::string_view::npos;
  // ("<!" may open a CDATA section, which does not end at its first ">".)
  if (p < end && *p == '>' && begin[start + 1] != '!') {
    pos_ = p + 1 - begin;
    token_ = input_.substr(start, pos_ - start);
    token_ascii_ = true;
    token_has_entity_ = false;
    token_first_blank_ = token_.size();  // there is none
    return MarkupKind(token_);
  }
  // A line break or tab in a tag becomes a blank in the same place.
  if (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
    token_first_blank_ = p - begin - start;
  }
  // The plain bytes passed over change nothing of what the scan notes for a tag.
  const Scan scan = ScanTo('>', p - begin);
  size_t close = scan.stop;
  if (close == input_.size()) {
    throw XmlParseError("Тег не закрыт до конца файла (строка " + std::to_string(line()) + ")");
  }
  std::string_view raw = input_.substr(start, close + 1 - start);
  const char second = raw.size() > 1 ? raw[1] : '>';
  if (second == '!' && StartsWithIgnoreCase(raw, kCDataStart)) {
    while (!raw.ends_with(kCDataEnd)) {
      close = input_.find('>', close + 1);
      if (close == std::string_view::npos) {
        throw XmlParseError("Раздел CDATA не закрыт до конца файла (строка " +
                            std::to_string(line()) + ")");
      }
      raw = input_.substr(start, close + 1 - start);
    }
    pos_ = close + 1;
    token_ = raw;
    token_ascii_ = false;  // not known: the section was not scanned whole
    token_has_entity_ = true;
    return XmlTokenKind::kCData;
  }
  if (second == '!' && raw.starts_with(kCommentStart)) {
    // A comment runs to its "-->", whatever ">" it holds: markup commented out
    // must not become elements. The "--" of the end cannot be those of the start.
    while (raw.size() < kCommentStart.size() + kCommentEnd.size() || !raw.ends_with(kCommentEnd)) {
      close = input_.find('>', close + 1);
      if (close == std::string_view::npos) {
        throw XmlParseError("Комментарий не закрыт до конца файла (строка " +
                            std::to_string(line()) + ")");
      }
      raw = input_.substr(start, close + 1 - start);
    }
    pos_ = close + 1;
    token_ = raw;  // nothing reads a comment's text
    token_ascii_ = false;
    token_has_entity_ = true;
    return XmlTokenKind::kComment;
  }
  pos_ = close + 1;
  const XmlTokenKind kind = MarkupKind(raw);
  const bool in_tag = kind != XmlTokenKind::kComment && kind != XmlTokenKind::kDeclaration;
  const unsigned significant = scan.flags & (in_tag ? kNormalisedInTag : kNormalisedInText);
  token_ascii_ = scan.ascii;
  token_has_entity_ = (scan.flags & kAmpersand) != 0;
  Normalise(start, pos_, in_tag, significant != 0);
  return kind;
}

XmlTokenKind TXMLTokenizer::MarkupKind(std::string_view raw) {
  // The tests of the kinds in their order: declaration, comment, empty element,
  // end tag; only "<?" and "<!" need the first two.
  const char second = raw.size() > 1 ? raw[1] : '>';
  if (second == '?' || second == '!') {
    if (StartsWithIgnoreCase(raw, "<?xml")) return XmlTokenKind::kDeclaration;
    if (raw.starts_with(kCommentStart)) return XmlTokenKind::kComment;
    if (raw.ends_with("/>")) return XmlTokenKind::kEmptyElement;
    return XmlTokenKind::kOtherMarkup;
  }
  if (raw.ends_with("/>")) return XmlTokenKind::kEmptyElement;
  if (second == '/') return XmlTokenKind::kEndTag;
  return XmlTokenKind::kStartTag;
}

XmlTokenKind TXMLTokenizer::ReadText() {
  const size_t start = pos_;
  // Plain text up to the next tag needs no more work.
  const auto* const begin = reinterpret_cast<const unsigned char*>(input_.data());
  const auto* const end = begin + input_.size();
  const auto* const p = SkipPlain(begin + start, end);
  if (p == end || *p == '<') {
    pos_ = p - begin;
    token_ = input_.substr(start, pos_ - start);
    token_ascii_ = true;
    token_has_entity_ = false;
    return XmlTokenKind::kText;
  }
  const Scan scan = ScanTo('<', start);
  pos_ = scan.stop;
  // The text ends after its last byte above 32; only what lies before that counts.
  token_ascii_ = scan.ascii;
  token_has_entity_ = (scan.flags_to_last_visible & kAmpersand) != 0;
  Normalise(start, scan.last_visible + 1, false,
            (scan.flags_to_last_visible & kNormalisedInText) != 0);
  return XmlTokenKind::kText;
}

void TXMLTokenizer::Normalise(size_t start, size_t end, bool in_tag, bool needed) {
  const std::string_view raw = input_.substr(start, end - start);
  if (!needed) {
    token_ = raw;
    return;
  }
  // Every step only shortens the text, so it is rewritten over its own bytes.
  char* const text = data_ + start;
  const size_t size = RewriteCounted(text, raw.size(), [&] {
    size_t size = raw.size();
    if (in_tag) {
      // A tag written over several lines: its line breaks separate like blanks.
      std::replace_if(
          text, text + size, [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    } else {
      size = RemovePairs(text, size, '\r', '\n');
      size = RemovePairs(text, size, '\n', '\r');
    }
    return static_cast<size_t>(
        std::unique(text, text + size, [](char a, char b) { return a == ' ' && b == ' '; }) - text);
  });
  token_ = {text, size};
}

}  // namespace trelvo
