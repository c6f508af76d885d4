#include "import/xml/xml_parser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/platform/codepage.h"
#include "import/schedule_file.h"
#include "import/xml/xml_bytes.h"

namespace trelvo {
namespace {

constexpr size_t kCDataStartLength = 9;  // "<![CDATA["
constexpr size_t kCDataEndLength = 3;    // "]]>"

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsBlank(std::string_view text) {
  for (char c : text) {
    if (!IsBlankByte(c)) return false;
  }
  return true;
}

bool IsAscii(std::string_view bytes) {
  unsigned char any_high = 0;
  for (char c : bytes) any_high |= static_cast<unsigned char>(c);
  return any_high < 0x80;
}

// Replaces every occurrence of an entity by one character, in place.
size_t ReplaceAll(char* text, size_t size, std::string_view from, char to) {
  const std::string_view view(text, size);
  size_t in = view.find(from);
  if (in == std::string_view::npos) return size;
  size_t out = in;
  while (in < size) {
    if (view.compare(in, from.size(), from) == 0) {
      text[out++] = to;
      in += from.size();
    } else {
      text[out++] = text[in++];
    }
  }
  return out;
}

// The position of an ASCII pattern in the text, letters compared without regard to case.
size_t FindIgnoreCase(std::string_view text, std::string_view pattern) {
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    if (StartsWithIgnoreCase(text.substr(i), pattern)) return i;
  }
  return std::string_view::npos;
}

// Rewrites one attribute [begin, end) as "name=value" from begin; the byte at
// end (a separator or the tag's end, both already read) may take the "=" of an
// attribute written without one.
std::string_view RewriteAttribute(char* begin, char* end, bool decode) {
  char* equals = begin;
  while (equals < end && *equals != '=') ++equals;
  if (equals == end) {
    *end = '=';
    return {begin, static_cast<size_t>(end + 1 - begin)};
  }
  char* value = equals + 1;
  char* value_end = end;
  auto trim = [&] {
    while (value < value_end && IsBlankByte(*value)) ++value;
    while (value_end > value && IsBlankByte(value_end[-1])) --value_end;
  };
  trim();
  if (value_end - value > 2) {
    if (*value == '"') ++value;
    if (value_end[-1] == '"') --value_end;
  }
  trim();
  size_t size = value_end - value;
  if (decode) size = DecodeXmlEntities(value, size);
  // Closes the gap left by the quote and any blanks (short values: a plain loop).
  char* to = equals + 1;
  if (to != value) {
    for (size_t i = 0; i < size; ++i) to[i] = value[i];
  }
  return {begin, static_cast<size_t>(equals + 1 + size - begin)};
}

}  // namespace

size_t DecodeXmlEntities(char* text, size_t size) {
  if (std::memchr(text, '&', size) == nullptr) return size;
  size = ReplaceAll(text, size, "&lt;", '<');
  size = ReplaceAll(text, size, "&gt;", '>');
  size = ReplaceAll(text, size, "&quot;", '"');
  return ReplaceAll(text, size, "&amp;", '&');
}

std::string_view XmlTagName(std::string_view tag, size_t first_blank) {
  const std::string_view rest = tag.substr(1);
  if (first_blank == std::string_view::npos) first_blank = tag.find(' ');
  if (first_blank < tag.size()) return rest.substr(0, first_blank - 1);
  const size_t slash = rest.find('/');
  if (slash != std::string_view::npos) return rest.substr(0, slash);
  return rest.substr(0, rest.empty() ? 0 : rest.size() - 1);
}

void SplitXmlAttributes(char* tag, size_t size, std::vector<std::string_view>& params, bool decode,
                        size_t first_blank) {
  params.clear();
  // A tag token runs to its first ">", so that is its last byte.
  if (size < 2 || tag[size - 1] != '>') return;
  if (first_blank == std::string_view::npos) {
    const void* blank = std::memchr(tag, ' ', size);
    if (blank == nullptr) return;
    first_blank = static_cast<const char*>(blank) - tag;
  }
  if (first_blank >= size) return;
  size_t end = size - 1;
  if (tag[end - 1] == '/') --end;
  bool quoted = false;
  size_t start = first_blank + 1;
  for (size_t i = start; i <= end; ++i) {
    const char c = i < end ? tag[i] : ' ';
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && (!quoted || i == end)) {
      // An empty piece is a blank before the end of the tag.
      if (i > start) params.push_back(RewriteAttribute(tag + start, tag + i, decode));
      start = i + 1;
    }
  }
}

void TECXMLParser::Clear() {
  root_.Clear();
  arena_.Reset();
  style_sheet_.clear();
}

void TECXMLParser::LoadFromFile(const std::string& path) {
  // Read straight into the buffer that the reading rewrites in place.
  LoadDocument([&] { document_ = ReadScheduleFile(path); });
}

void TECXMLParser::LoadFromBytes(std::string_view bytes) {
  LoadDocument([&] { document_.assign(bytes); });
}

template <typename Fill>
void TECXMLParser::LoadDocument(Fill fill) {
  fill();
  if (!default_large_tokenizer_) {
    try {
      Load(document_.data(), document_.size(), false);
      return;
    } catch (const XmlLineTooLongError&) {
      // A line longer than the window: the bytes, which the first reading has
      // rewritten, are read again with a window of the whole input.
      fill();
    }
  }
  Load(document_.data(), document_.size(), true);
}

void TECXMLParser::LoadInPlace(char* data, size_t size) {
  Load(data, size, default_large_tokenizer_);
}

std::string_view TECXMLParser::Utf8(std::string_view bytes, bool ascii) {
  if (ascii || IsAscii(bytes)) return bytes;
  return arena_.Copy(Cp1251ToUtf8(bytes));
}

void TECXMLParser::SetNameAndAttributes(TXMLItem& item, TXMLTokenizer& tokenizer) {
  char* const tag = tokenizer.MutableToken();
  const size_t size = tokenizer.token().size();
  const bool ascii = tokenizer.token_is_ascii();
  const size_t first_blank = tokenizer.token_first_blank();
  item.AdoptName(Utf8(XmlTagName({tag, size}, first_blank), ascii));
  tokenizer.RewriteCounted(tag, size, [&] {
    SplitXmlAttributes(tag, size, params_, tokenizer.token_has_entity(), first_blank);
    return 0;
  });
  // A tag that names the root again replaces its attributes, none included.
  if (params_.empty()) {
    item.AdoptParams(nullptr, 0);
    return;
  }
  std::string_view* params = arena_.NewArray<std::string_view>(params_.size());
  for (size_t i = 0; i < params_.size(); ++i) params[i] = Utf8(params_[i], ascii);
  item.AdoptParams(params, static_cast<int>(params_.size()));
}

void TECXMLParser::ReadPlainTokens(TXMLTokenizer& tokenizer, TXMLItem*& current) {
  // Tokens that need none of the general rules, read straight from the input:
  // end tags, plain texts up to the next tag, and tags whose attributes are
  // each a plain name, "=" and a non-empty double-quoted plain value, with
  // single blanks; and the XML declaration unless it names a stylesheet. The
  // first token that is anything else is left to the tokenizer. No scan here
  // passes a zero byte, which ends the input: the tokenizer looks for it when
  // it takes over.
  using namespace xml_bytes;
  char* const data = tokenizer.data_;
  const char* const in = data;
  size_t size = tokenizer.input_.size();
  size_t window_end = tokenizer.window_end_;
  size_t pos = tokenizer.pos_;
  struct Attribute {
    size_t name, equals, value, quote;
  };
  constexpr size_t kMaxAttributes = 8;
  std::array<Attribute, kMaxAttributes> attributes;
  for (;;) {
    // A token read before may have ended beyond the window.
    if (pos >= window_end) {
      tokenizer.pos_ = pos;
      if (!tokenizer.AdvanceWindow()) break;
      size = tokenizer.input_.size();
      window_end = tokenizer.window_end_;
    }
    pos = SkipBlanks(in, pos, window_end);
    if (pos >= window_end) continue;  // blanks up to the window's end: the next window
    if (pos + 1 >= size) break;
    if (in[pos] != '<') {
      // Plain bytes, bytes above 127 and single blanks between them, up to "<".
      size_t end = pos;
      bool ascii = true;
      for (;;) {
        end = SkipClass(kPlain, in, end, size);
        if (end + 1 >= size) break;
        const auto c = static_cast<unsigned char>(in[end]);
        const auto next = static_cast<unsigned char>(in[end + 1]);
        if (c >= 0x80) {
          ascii = false;
        } else if (c != ' ' || !(kPlain[next] || next >= 0x80)) {
          break;
        }
        ++end;
      }
      if (end < size && in[end] != '<') break;
      if (current != nullptr) current->AdoptText(Utf8({in + pos, end - pos}, ascii), arena_);
      pos = end;
      continue;
    }
    const char second = in[pos + 1];
    if (second == '/') {
      size_t end = pos + 2;  // end tags are short: no library call
      while (end < size && in[end] != '>' && in[end] != 0) ++end;
      if (end == size || in[end] == 0) break;
      if (in[end - 1] == '/') break;  // "</…/>" counts as an empty element
      if (current != nullptr) current = current->Parent();
      pos = end + 1;
      continue;
    }
    if (second == '?') {
      // "<?xml…>" is a declaration, which only a stylesheet's makes a difference.
      // One with a line break is left to the tokenizer, which drops line
      // breaks before the stylesheet is looked for.
      size_t end = pos + 2;
      bool line_break = false;
      for (; end < size && in[end] != '>' && in[end] != 0; ++end)
        line_break = line_break || in[end] == '\r' || in[end] == '\n';
      if (end == size || in[end] == 0) break;
      const std::string_view token(in + pos, end + 1 - pos);
      if (line_break || !StartsWithIgnoreCase(token, "<?xml") ||
          FindIgnoreCase(token, "XML-STYLESHEET") != std::string_view::npos)
        break;
      pos = end + 1;
      continue;
    }
    if (second == '!') break;
    const size_t name_end = SkipClass(kTagName, in, pos + 1, size);
    if (name_end >= size) break;
    size_t count = 0;
    size_t close;
    bool empty = false;
    if (in[name_end] == '>') {
      close = name_end;
    } else if (in[name_end] == '/') {
      if (name_end + 1 >= size || in[name_end + 1] != '>') break;
      close = name_end + 1;
      empty = true;
    } else if (in[name_end] == ' ') {
      size_t at = name_end;  // at a single blank
      bool plain = true;
      for (;;) {
        const size_t name = at + 1;
        if (name + 1 >= size) {
          plain = false;
          break;
        }
        if (in[name] == '>' || (in[name] == '/' && in[name + 1] == '>')) {
          empty = in[name] == '/';
          close = empty ? name + 1 : name;
          break;
        }
        const size_t equals = SkipClass(kAttributeName, in, name, size);
        if (equals == name || equals + 2 >= size || in[equals] != '=' || in[equals + 1] != '"') {
          plain = false;
          break;
        }
        const size_t quote = SkipClass(kAttributeValue, in, equals + 2, size);
        if (quote == equals + 2 || quote + 1 >= size || in[quote] != '"' ||
            count == kMaxAttributes) {
          plain = false;
          break;
        }
        attributes[count++] = {name, equals, equals + 2, quote};
        const char next = in[quote + 1];
        if (next == ' ') {
          at = quote + 1;
        } else if (next == '>') {
          close = quote + 1;
          break;
        } else if (next == '/' && quote + 2 < size && in[quote + 2] == '>') {
          close = quote + 2;
          empty = true;
          break;
        } else {
          plain = false;
          break;
        }
      }
      if (!plain) break;
    } else {
      break;
    }
    const std::string_view name(in + pos + 1, name_end - pos - 1);
    if (empty && count == 0 && close == pos + 4 && StartsWithIgnoreCase(name, "br")) {
      pos = close + 1;  // "<br/>" is ignored
      continue;
    }
    if (current == nullptr) break;  // a second document element: reported the general way
    TXMLItem* item = current;
    if (empty) {
      item = &current->New(arena_);
    } else if (!IsBlank(current->Name())) {
      item = current = &current->New(arena_);
    }
    item->AdoptName(name);
    // Each "name=value" is made whole by moving the value over its opening quote.
    std::string_view* params = count == 0 ? nullptr : arena_.NewArray<std::string_view>(count);
    for (size_t i = 0; i < count; ++i) {
      const Attribute& a = attributes[i];
      char* const to = data + a.equals + 1;
      const size_t length = a.quote - a.value;
      for (size_t k = 0; k < length; ++k) to[k] = to[k + 1];  // values are short
      params[i] = {in + a.name, a.equals + 1 + length - a.name};
    }
    item->AdoptParams(params, static_cast<int>(count));
    pos = close + 1;
  }
  tokenizer.pos_ = pos;
}

void TECXMLParser::ReadDeclaration(std::string_view token) {
  if (FindIgnoreCase(token, "XML-STYLESHEET") == std::string_view::npos) return;
  const size_t href = FindIgnoreCase(token, "HREF=\"");
  if (href == std::string_view::npos) return;
  const size_t start = href + 6;
  const size_t end = token.find('"', start);
  style_sheet_ =
      Cp1251ToUtf8(token.substr(start, end == std::string_view::npos ? end : end - start));
}

void TECXMLParser::Load(char* data, size_t size, bool large) {
  Clear();
  TXMLTokenizer tokenizer(data, size, large);
  // The current element; null once the document element has been closed.
  TXMLItem* current = &root_;
  auto second_root = [&tokenizer]() {
    return XmlParseError("Элемент после конца корневого элемента (строка " +
                         std::to_string(tokenizer.line()) + ")");
  };
  for (;;) {
    if (quick_reading_) ReadPlainTokens(tokenizer, current);
    const XmlTokenKind kind = tokenizer.Next();
    const std::string_view token = tokenizer.token();
    switch (kind) {
      case XmlTokenKind::kEnd:
        // A document element still open is a file cut short, as an interrupted
        // copy leaves it: its last objects would be taken for complete ones.
        if (current != nullptr && !IsBlank(root_.Name())) {
          throw XmlParseError("Файл оборван: корневой элемент " + std::string(root_.Name()) +
                              " не закрыт до конца файла (строка " +
                              std::to_string(tokenizer.line()) + ")");
        }
        return;
      case XmlTokenKind::kDeclaration: ReadDeclaration(token); break;
      case XmlTokenKind::kComment:
      case XmlTokenKind::kOtherMarkup: break;
      case XmlTokenKind::kStartTag:
        if (current == nullptr) throw second_root();
        // The first start tag names the root itself.
        if (!IsBlank(current->Name())) current = &current->New(arena_);
        SetNameAndAttributes(*current, tokenizer);
        break;
      case XmlTokenKind::kEmptyElement:
        if (token.size() == 5 && StartsWithIgnoreCase(token, "<br/>")) break;
        if (current == nullptr) throw second_root();
        SetNameAndAttributes(current->New(arena_), tokenizer);
        break;
      case XmlTokenKind::kEndTag:
        // End tags beyond the document element's are ignored.
        if (current != nullptr) current = current->Parent();
        break;
      case XmlTokenKind::kText: {
        if (current == nullptr) break;  // text after the document element
        char* text = tokenizer.MutableToken();
        const size_t size =
            tokenizer.token_has_entity()
                ? tokenizer.RewriteCounted(text, token.size(),
                                           [&] { return DecodeXmlEntities(text, token.size()); })
                : token.size();
        current->AdoptText(Utf8({text, size}, tokenizer.token_is_ascii()), arena_);
        break;
      }
      case XmlTokenKind::kCData:
        if (current == nullptr) break;
        current->MutableExtra(arena_).cdata = Utf8(
            token.substr(kCDataStartLength, token.size() - kCDataStartLength - kCDataEndLength),
            false);
        break;
    }
  }
}

}  // namespace trelvo
