/*
 * Builds a TXMLItem tree from XML bytes. LoadFromBytes runs Load with the window tokenizer and, on
 * a line too long, runs it again with the large one. Load clears the tree and walks the tokens,
 * keeping a pointer to the open element: start tags move it down and end tags move it up. Names,
 * attributes and texts pass through the helpers here and the reused buffers params_ and text_
 * before the item setters convert them to UTF-8.
 */
#include "import/xml_parser.h"

#include <algorithm>
#include <cctype>

#include "core/codepage.h"
#include "core/file_io.h"

namespace trelvo {
namespace {

constexpr size_t kCDataStartLength = 9;  // "<![CDATA["
constexpr size_t kCDataEndLength = 3;    // "]]>"

// Every byte from 0 to 32 counts as blank here, not only the space.
std::string_view TrimBytes(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// Compacts in place: each match shrinks to one byte, so out never passes in. "a&lt;b" becomes
// "a<b", and text without the pattern is left untouched.
void ReplaceAll(std::string& text, std::string_view from, char to) {
  size_t found = text.find(from);
  if (found == std::string::npos) return;
  size_t out = found;
  size_t in = found;
  while (in < text.size()) {
    if (text.compare(in, from.size(), from) == 0) {
      text[out++] = to;
      in += from.size();
    } else {
      text[out++] = text[in++];
    }
  }
  text.resize(out);
}

// The position of an ASCII pattern in the text, letters compared without regard to case.
size_t FindIgnoreCase(std::string_view text, std::string_view pattern, size_t from = 0) {
  for (size_t i = from; i + pattern.size() <= text.size(); ++i) {
    if (StartsWithIgnoreCase(text.substr(i), pattern)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

// With "&amp;" last, "&amp;lt;" turns into "&lt;" and stays so.
void DecodeXmlEntities(std::string& text) {
  if (text.find('&') == std::string::npos) return;
  ReplaceAll(text, "&lt;", '<');
  ReplaceAll(text, "&gt;", '>');
  ReplaceAll(text, "&quot;", '"');
  ReplaceAll(text, "&amp;", '&');
}

// Skips the "<" and cuts at the first blank, else at the first "/", else drops the final ">":
// "<row/>" gives "row" and "<row id=1>" gives "row".
std::string_view XmlTagName(std::string_view tag) {
  std::string_view rest = tag.substr(1);
  size_t cut = rest.find(' ');
  if (cut == std::string_view::npos) cut = rest.find('/');
  if (cut == std::string_view::npos) cut = rest.empty() ? 0 : rest.size() - 1;
  return rest.substr(0, cut);
}

// Takes the bytes between the first blank and the ">" (less a "/" before it) and splits them at
// blanks outside double quotes. For <a x="1 2" y=3/> the text is x="1 2" y=3 and the params are
// "x=1 2" and "y=3".
size_t ParseXmlAttributes(std::string_view tag, std::vector<std::string>& params) {
  const size_t blank = tag.find(' ');
  if (blank == std::string_view::npos) return 0;
  size_t end = tag.find('>');
  if (end == std::string_view::npos) end = tag.size();
  if (end > 0 && tag[end - 1] == '/') --end;
  const std::string_view text = end > blank ? tag.substr(blank + 1, end - blank - 1) : "";

  size_t count = 0;
  auto add = [&](std::string_view attribute) {
    if (attribute.empty()) return;  // a blank before the end of the tag
    // Entries past count keep an earlier tag's attributes; callers read only [0, count).
    if (params.size() <= count) params.emplace_back();
    std::string& param = params[count++];
    // An attribute without "=" keeps its whole text as the name and gets an empty value, giving
    // "name=".
    const size_t equals = attribute.find('=');
    std::string_view name = attribute.substr(0, equals);
    std::string_view value =
        equals == std::string_view::npos ? std::string_view() : attribute.substr(equals + 1);
    value = TrimBytes(value);
    // Quotes come off only when the value has more than two bytes: "a" written with quotes gives
    // a, while an empty quoted value keeps both of its quote bytes.
    if (value.size() > 2) {
      if (value.front() == '"') value.remove_prefix(1);
      if (value.back() == '"') value.remove_suffix(1);
    }
    value = TrimBytes(value);
    param.assign(name);
    param += '=';
    const size_t value_start = param.size();
    param += value;
    // Only the value is decoded; the name keeps any "&" as written.
    if (value.find('&') != std::string_view::npos) {
      std::string decoded = param.substr(value_start);
      DecodeXmlEntities(decoded);
      param.replace(value_start, std::string::npos, decoded);
    }
  };
  // Each double quote flips the state; single quotes do not protect blanks.
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (text[i] == ' ' && !quoted) {
      add(text.substr(start, i - start));
      start = i + 1;
    }
  }
  add(text.substr(start));
  return count;
}

// arena_ is declared before root_, so it exists when root_ takes it as its memory resource.
TECXMLParser::TECXMLParser() : root_(this, nullptr, &arena_) {}

// root_ gives back its containers first, because releasing the arena before that would leave them
// pointing at freed memory.
void TECXMLParser::Clear() {
  root_.Clear();
  arena_.release();
  style_sheet_.clear();
}

void TECXMLParser::LoadFromFile(const std::string& path) { LoadFromBytes(ReadFileBytes(path)); }

// The second Load starts with Clear, so nothing read by the first attempt survives the retry.
void TECXMLParser::LoadFromBytes(std::string_view bytes) {
  if (!default_large_tokenizer_) {
    try {
      Load(bytes, false);
      return;
    } catch (const XmlLineTooLongError&) {
      // A line longer than the window: read again with a window of the whole input.
    }
  }
  Load(bytes, true);
}

void TECXMLParser::SetNameAndAttributes(TXMLItem& item, std::string_view tag) {
  item.SetNameBytes(XmlTagName(tag));
  const size_t count = ParseXmlAttributes(tag, params_);
  for (size_t i = 0; i < count; ++i) item.AddParamBytes(params_[i]);
}

// Only declaration tokens, which begin with "<?xml", reach here. In <?xml-stylesheet
// href="a.xsl"?> the href starts just after the six bytes of HREF=" and ends at the next quote, or
// at the token's end when there is none.
void TECXMLParser::ReadDeclaration(std::string_view token) {
  if (FindIgnoreCase(token, "XML-STYLESHEET") == std::string_view::npos) return;
  const size_t href = FindIgnoreCase(token, "HREF=\"");
  if (href == std::string_view::npos) return;
  const size_t start = href + 6;
  const size_t end = token.find('"', start);
  style_sheet_ =
      Cp1251ToUtf8(token.substr(start, end == std::string_view::npos ? end : end - start));
}

void TECXMLParser::Load(std::string_view bytes, bool large) {
  Clear();
  TXMLTokenizer tokenizer(bytes, large);
  // The current element; null once the document element has been closed.
  TXMLItem* current = &root_;
  // Builds the error at the moment of the throw, so the message carries the line where the second
  // root was met.
  auto second_root = [&tokenizer]() {
    return XmlParseError("Второй корневой элемент в документе (строка " +
                         std::to_string(tokenizer.line()) + ")");
  };
  for (;;) {
    const XmlTokenKind kind = tokenizer.Next();
    const std::string_view token = tokenizer.token();
    switch (kind) {
      case XmlTokenKind::kEnd: return;
      case XmlTokenKind::kDeclaration: ReadDeclaration(token); break;
      case XmlTokenKind::kComment:
      case XmlTokenKind::kOtherMarkup: break;
      case XmlTokenKind::kStartTag:
        if (current == nullptr) throw second_root();
        // The first start tag names the root itself.
        if (!TrimBytes(current->Name()).empty()) current = &current->New();
        SetNameAndAttributes(*current, token);
        break;
      case XmlTokenKind::kEmptyElement:
        // A five-byte "<br/>" is dropped anywhere, even after the document element is closed.
        if (token.size() == 5 && StartsWithIgnoreCase(token, "<br/>")) break;
        if (current == nullptr) throw second_root();
        // An empty element adds a child but leaves the current element open.
        SetNameAndAttributes(current->New(), token);
        break;
      case XmlTokenKind::kEndTag:
        // End tags beyond the document element's are ignored.
        if (current != nullptr) current = current->Parent();
        break;
      case XmlTokenKind::kText:
        if (current == nullptr) break;  // text after the document element
        // Entities are decoded on the file's bytes before the item turns them into UTF-8.
        text_.assign(token);
        DecodeXmlEntities(text_);
        current->AppendTextBytes(text_);
        break;
      case XmlTokenKind::kCData:
        if (current == nullptr) break;
        // A CDATA token is at least the 12 bytes of its two markers, so the subtraction stays
        // non-negative; each section replaces the element's earlier one.
        current->SetCDataBytes(
            token.substr(kCDataStartLength, token.size() - kCDataStartLength - kCDataEndLength));
        break;
    }
  }
}

}  // namespace trelvo
