/*
 * Parses XML as a stream of start, end and text events, either from a source callback that fills
 * 64 KiB chunks or from a whole string held in memory. Next is the entry point: it skips
 * declarations, processing instructions, comments and document type declarations, returns text and
 * CDATA as text events, and hands tags to ReadTag, which splits out the local name and attributes.
 * Names, attribute values and text are views into the input or into reused decode buffers, so they
 * hold only until the next call that reads or moves on. Scan offsets are kept relative to pos_, so
 * ReadMore can compact and grow the buffer in the middle of a scan.
 */
#include "import/spreadsheet/xml_pull_reader.h"

#include <cstring>

#include "import/spreadsheet/sheet_error.h"
#include "import/spreadsheet/utf8_append.h"

namespace trelvo {
namespace {

// Bytes requested from the source on each refill.
constexpr size_t kChunk = 64 * 1024;
// No tag or text of a workbook part comes near this; a longer one is damage.
constexpr size_t kMaxToken = 64 * 1024 * 1024;

// The four whitespace characters XML allows between tokens.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Drops a namespace prefix, so "x:row" becomes "row"; a name without a colon is returned whole.
std::string_view LocalName(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Rejects NUL, anything past the Unicode range and UTF-16 surrogates before encoding as UTF-8.
void AppendCharacter(unsigned long code, std::string& out) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    throw SheetError("недопустимый символ в XML");
  AppendUtf8(static_cast<uint32_t>(code), out);
}

}  // namespace

// Streaming reader: input comes from the source as needed.
XmlPullReader::XmlPullReader(Source source) : source_(std::move(source)) {}

XmlPullReader::XmlPullReader(std::string whole)
    : XmlPullReader(std::make_shared<const std::string>(std::move(whole))) {}

// In-memory reader: input_ views the shared string directly and eof_ is already set, so ReadMore
// never calls source_.
XmlPullReader::XmlPullReader(std::shared_ptr<const std::string> whole)
    : whole_(std::move(whole)), input_(*whole_), eof_(true) {}

// Ensures at least n bytes past pos_, returning false if the source ends first.
bool XmlPullReader::ReadMore(size_t n) {
  while (input_.size() - pos_ < n) {
    if (eof_) return false;
    // Unconsumed bytes beyond kMaxToken mean one token never ends, so stop rather than grow
    // without bound.
    if (buffer_.size() - pos_ > kMaxToken) throw SheetError("слишком длинный элемент XML");
    // Once half the buffer is consumed, the consumed prefix is dropped; pos_ becomes 0 and offsets
    // relative to pos_ keep their meaning.
    if (pos_ > 0 && pos_ >= buffer_.size() / 2) {
      buffer_.erase(0, pos_);
      input_ = buffer_;
      pos_ = 0;
    }
    const size_t old = buffer_.size();
    buffer_.resize(old + kChunk);
    // The buffer is grown to a full chunk for the source to fill, then cut back to what it
    // actually wrote.
    const size_t got = source_(buffer_.data() + old, kChunk);
    buffer_.resize(old + got);
    // The resize may have moved the bytes, so the view is rebuilt each time.
    input_ = buffer_;
    if (got == 0) eof_ = true;
  }
  return true;
}

// Returns the offset of c relative to pos_, searching from offset from, or npos if input runs out.
size_t XmlPullReader::Find(char c, size_t from) {
  for (;;) {
    if (pos_ + from < input_.size()) {
      const void* hit = std::memchr(input_.data() + pos_ + from, c, input_.size() - pos_ - from);
      if (hit) return static_cast<const char*>(hit) - input_.data() - pos_;
    }
    // Not found in what is buffered: the next search starts where this one ended, after asking for
    // one more byte; e.g. pos_ 10, size 30 gives from 20 and Have(21).
    from = input_.size() - pos_;
    if (!Have(from + 1)) return std::string::npos;
  }
}

// Matches the first character with Find, then checks the whole pattern, loading more input if it
// straddles the end.
size_t XmlPullReader::FindText(std::string_view s, size_t from) {
  for (;;) {
    const size_t at = Find(s[0], from);
    if (at == std::string::npos) return at;
    if (!Have(at + s.size())) return std::string::npos;
    if (std::string_view(input_).substr(pos_ + at, s.size()) == s) return at;
    from = at + 1;
  }
}

// A missing attribute and an empty value both give an empty view; HasAttribute tells them apart.
std::string_view XmlPullReader::Attribute(std::string_view local_name) const {
  for (const auto& attribute : attributes_)
    if (attribute.name == local_name) return attribute.value;
  return {};
}

bool XmlPullReader::HasAttribute(std::string_view local_name) const {
  for (const auto& attribute : attributes_)
    if (attribute.name == local_name) return true;
  return false;
}

// Returns raw itself when there is nothing to decode; otherwise decodes into out and returns a
// view of out.
std::string_view XmlPullReader::Decoded(std::string_view raw, std::string& out) const {
  for (const char c : raw) {
    if (c == '&' || c == '\r') {
      Decode(raw, out);
      return out;
    }
  }
  return raw;
}

// Normalises line ends and expands entities; the caller's out buffer is reused.
void XmlPullReader::Decode(std::string_view raw, std::string& out) const {
  out.clear();
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // Both a lone CR and a CRLF pair become one LF.
    if (c == '\r') {
      out += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (c != '&') {
      out += c;
    } else {
      // An entity longer than 12 characters including '&' is treated as malformed; "&#x10FFFF;"
      // spans 9.
      const size_t semi = raw.find(';', i);
      if (semi == std::string_view::npos || semi - i > 12) throw SheetError("ошибка в XML: '&'");
      const std::string_view entity = raw.substr(i + 1, semi - i - 1);
      if (entity == "lt") {
        out += '<';
      } else if (entity == "gt") {
        out += '>';
      } else if (entity == "amp") {
        out += '&';
      } else if (entity == "quot") {
        out += '"';
      } else if (entity == "apos") {
        out += '\'';
      } else if (entity.size() >= 2 && entity[0] == '#') {
        // Only a lowercase 'x' marks hex; "&#x41;" gives 0x41, appended as 'A'.
        const bool hex = entity[1] == 'x';
        unsigned long code = 0;
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        if (digits.empty()) throw SheetError("ошибка в XML: '&#'");
        for (const char d : digits) {
          int v = -1;
          if (d >= '0' && d <= '9') v = d - '0';
          if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
          if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
          if (v < 0) throw SheetError("ошибка в XML: '&#'");
          code = code * (hex ? 16 : 10) + v;
          // Checked per digit so a long digit string cannot wrap the unsigned value.
          if (code > 0x10FFFF) throw SheetError("недопустимый символ в XML");
        }
        AppendCharacter(code, out);
      } else {
        throw SheetError("неизвестная сущность XML &" + std::string(entity) + ";");
      }
      // The loop's ++i then resumes just after the ';'.
      i = semi;
    }
  }
}

// Looks at up to n bytes without consuming; fewer come back at end of input, none while a
// self-closing end is pending.
std::string_view XmlPullReader::Peek(size_t n) {
  if (pending_end_ == Event::kEnd) return {};
  Have(n);
  return std::string_view(input_).substr(pos_, n);
}

// Splits the input at offset at from pos_: the tail reader shares ownership of whole_ and gets the
// rest, this reader keeps the part before it.
XmlPullReader XmlPullReader::TakeTail(size_t at) {
  XmlPullReader tail(whole_);
  tail.input_ = input_.substr(pos_ + at);
  input_ = input_.substr(0, pos_ + at);
  return tail;
}

// Consumes n bytes and drops the current event's name and attributes.
void XmlPullReader::Skip(size_t n) {
  pos_ += n;
  name_ = {};
  attributes_.clear();
}

// A self-closing tag yields its end event here, still carrying the start tag's name because name_
// is not cleared on this path.
XmlPullReader::Event XmlPullReader::Next() {
  if (pending_end_ == Event::kEnd) {
    // kEndOfInput serves as the marker for no pending end.
    pending_end_ = Event::kEndOfInput;
    return Event::kEnd;
  }
  // What the last event pointed into may move as the buffer is refilled.
  name_ = {};
  attributes_.clear();
  for (;;) {
    if (!Have(1)) return Event::kEndOfInput;
    // Text runs to the next '<' or to end of input.
    if (input_[pos_] != '<') {
      size_t end = Find('<', 0);
      if (end == std::string::npos) end = input_.size() - pos_;
      text_ = Decoded(std::string_view(input_).substr(pos_, end), decoded_text_);
      pos_ += end;
      return Event::kText;
    }
    if (!Have(2)) throw SheetError("XML обрывается");
    const char second = input_[pos_ + 1];
    // Processing instructions, the XML declaration included, are skipped.
    if (second == '?') {
      const size_t end = FindText("?>", 2);
      if (end == std::string::npos) throw SheetError("XML обрывается");
      pos_ += end + 2;
    } else if (second == '!') {
      Have(9);
      const std::string_view head = std::string_view(input_).substr(pos_, 9);
      if (head.substr(0, 4) == "<!--") {
        const size_t end = FindText("-->", 4);
        if (end == std::string::npos) throw SheetError("XML обрывается");
        pos_ += end + 3;
      } else if (head == "<![CDATA[") {
        const size_t end = FindText("]]>", 9);
        if (end == std::string::npos) throw SheetError("XML обрывается");
        // CDATA content is returned as is, without entity or line-end decoding.
        text_ = std::string_view(input_).substr(pos_ + 9, end - 9);
        pos_ += end + 3;
        return Event::kText;
      } else {
        // A document type declaration: its entities are not used by workbooks.
        const size_t end = Find('>', 2);
        if (end == std::string::npos) throw SheetError("XML обрывается");
        pos_ += end + 1;
      }
    } else {
      return ReadTag();
    }
  }
}

// Scans to the closing '>' and turns the tag into an end event or a start event with attributes.
XmlPullReader::Event XmlPullReader::ReadTag() {
  // The tag ends at the first '>' outside a quoted attribute value.
  size_t i = 1;
  char quote = 0;
  for (;;) {
    // Taken afresh on each pass because Have may move the buffer; i keeps its place since it is
    // relative to pos_.
    const char* p = input_.data() + pos_;
    const size_t available = input_.size() - pos_;
    for (; i < available; ++i) {
      const char c = p[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '>') {
        break;
      } else if (c == '"' || c == '\'') {
        quote = c;
      }
    }
    if (i < available) break;
    // No unquoted '>' in what is buffered, so more input is needed.
    if (!Have(i + 1)) throw SheetError("XML обрывается");
  }
  std::string_view raw = std::string_view(input_).substr(pos_ + 1, i - 1);
  pos_ += i + 1;
  // "/row" is an end tag and "row/" is self-closing; end tags carry no attributes.
  const bool end_tag = !raw.empty() && raw[0] == '/';
  if (end_tag) raw.remove_prefix(1);
  const bool self_closing = !end_tag && !raw.empty() && raw.back() == '/';
  if (self_closing) raw.remove_suffix(1);
  size_t k = 0;
  while (k < raw.size() && !IsBlank(raw[k])) ++k;
  if (k == 0) throw SheetError("ошибка в XML: тег без имени");
  name_ = LocalName(raw.substr(0, k));
  attributes_.clear();
  // Next free slot in decoded_values_; those strings are kept between tags so their capacity is
  // reused.
  size_t decoded = 0;
  if (end_tag) return Event::kEnd;
  while (k < raw.size()) {
    while (k < raw.size() && IsBlank(raw[k])) ++k;
    if (k == raw.size()) break;
    const size_t name_start = k;
    while (k < raw.size() && raw[k] != '=' && !IsBlank(raw[k])) ++k;
    const std::string_view name = raw.substr(name_start, k - name_start);
    while (k < raw.size() && IsBlank(raw[k])) ++k;
    if (k == raw.size() || raw[k] != '=') throw SheetError("ошибка в XML: атрибут без значения");
    ++k;
    while (k < raw.size() && IsBlank(raw[k])) ++k;
    if (k == raw.size() || (raw[k] != '"' && raw[k] != '\'')) {
      throw SheetError("ошибка в XML: значение атрибута без кавычек");
    }
    const char q = raw[k++];
    const size_t end = raw.find(q, k);
    if (end == std::string_view::npos) throw SheetError("ошибка в XML: незакрытая кавычка");
    const std::string_view raw_value = raw.substr(k, end - k);
    if (decoded == decoded_values_.size()) decoded_values_.emplace_back();
    const std::string_view value = Decoded(raw_value, decoded_values_[decoded]);
    // A slot is used up only if the value was decoded into it; an undecoded value views raw and
    // leaves the slot free.
    if (value.data() != raw_value.data()) ++decoded;
    attributes_.push_back({LocalName(name), value});
    k = end + 1;
  }
  // The matching end event is delivered by the next call to Next.
  if (self_closing) pending_end_ = Event::kEnd;
  return Event::kStart;
}

}  // namespace trelvo
