#pragma once

// The reader of the XML schedule files. It is written by hand rather than put on
// a library because the import depends on its particular rules: text is read
// byte by byte as Windows-1251 whatever the declaration says, blank runs are
// reduced, only four entities are decoded, and unbalanced end tags are not
// matched by name. A document element left open at the end of the input is a
// file cut short and fails the load.

#include <string>
#include <string_view>
#include <vector>

#include "import/xml/xml_arena.h"
#include "import/xml/xml_item.h"
#include "import/xml/xml_tokenizer.h"

namespace trelvo {

class TECXMLParser {
 public:
  TECXMLParser() : root_(this) {}
  TECXMLParser(const TECXMLParser&) = delete;
  TECXMLParser& operator=(const TECXMLParser&) = delete;

  // Reads the whole file (it stays open to other programs meanwhile) and loads it.
  // Throws FileError when the file cannot be read, is not a regular file or is
  // larger than kMaxScheduleFileBytes, and XmlParseError when its
  // content cannot be read as a document.
  void LoadFromFile(const std::string& path);
  // Loads with the 4096-byte tokenizer (or the large one when DefaultLargeTokenizer
  // is set); on "Line too long" loads again with the large tokenizer, whose error
  // goes to the caller. The tree then holds what was read before the error.
  void LoadFromBytes(std::string_view bytes);
  // Loads bytes that the caller keeps alive as long as the tree, reading them in
  // place (they are rewritten). There is no second reading: with the 4096-byte
  // tokenizer a line too long for it is the error, and the caller may load the
  // bytes again, as they were, with DefaultLargeTokenizer set.
  void LoadInPlace(char* data, size_t size);

  // The document element with its subtree; unnamed and empty for an empty input.
  // It lives until the next load.
  const TXMLItem& Root() const { return root_; }
  TXMLItem& Root() { return root_; }
  // The href of an "<?xml-stylesheet…?>" declaration, if one was read.
  const std::string& StyleSheet() const { return style_sheet_; }

  bool DefaultLargeTokenizer() const { return default_large_tokenizer_; }
  void SetDefaultLargeTokenizer(bool value) { default_large_tokenizer_ = value; }
  bool CrLfInAsString() const { return root_extra_.crlf_in_as_string; }
  void SetCrLfInAsString(bool value) { root_extra_.crlf_in_as_string = value; }

  // The quick reading of plain tokens (on by default); off, every token is
  // read the general way. Both give the same tree.
  void SetQuickReading(bool on) { quick_reading_ = on; }

  // Empties the tree and gives its memory back for the next load.
  void Clear();

 private:
  friend class TXMLItem;

  // Fills document_ with the bytes (again for the second reading) and loads them.
  template <typename Fill>
  void LoadDocument(Fill fill);
  void Load(char* data, size_t size, bool large);
  void ReadDeclaration(std::string_view token);
  void SetNameAndAttributes(TXMLItem& item, TXMLTokenizer& tokenizer);
  void ReadPlainTokens(TXMLTokenizer& tokenizer, TXMLItem*& current);
  // Windows-1251 bytes as UTF-8: the same bytes when they are ASCII (known or
  // found so), else a copy in the arena.
  std::string_view Utf8(std::string_view bytes, bool ascii);

  TXMLItem::Extra root_extra_;  // before root_, which points to it
  XmlArena arena_;              // the tree
  std::string document_;  // the bytes of the last file or copy, which the reading rewrites in place
  TXMLItem root_;
  std::string style_sheet_;
  bool default_large_tokenizer_ = false;
  bool quick_reading_ = true;
  std::vector<std::string_view> params_;  // reused for each tag
};

// Replaces "&lt;", "&gt;", "&quot;" and "&amp;", in that order, each everywhere,
// in place; the result of one step is not decoded again by an earlier one.
// Returns the new size.
size_t DecodeXmlEntities(char* text, size_t size);

// The element name of a start tag or an empty element token. first_blank is
// the position of the tag's first blank, the tag's size when it has none, or
// npos when not known.
std::string_view XmlTagName(std::string_view tag, size_t first_blank = std::string_view::npos);

// Splits the attributes of a tag token into params as "name=value", the value
// unquoted and (when decode is set) decoded, rewriting the tag's bytes in place
// (the views point into them). A tag without a blank has none.
void SplitXmlAttributes(char* tag, size_t size, std::vector<std::string_view>& params,
                        bool decode = true, size_t first_blank = std::string_view::npos);

}  // namespace trelvo
