#pragma once

// The reader of the XML schedule files. It is written by hand rather than put on
// a library because the import depends on its particular rules: text is read
// byte by byte as Windows-1251 whatever the declaration says, blank runs are
// reduced, only four entities are decoded, and a malformed tail such as an
// unclosed element still yields a tree.

#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "import/xml_item.h"
#include "import/xml_tokenizer.h"

namespace trelvo {

class TECXMLParser {
 public:
  TECXMLParser();
  TECXMLParser(const TECXMLParser&) = delete;
  TECXMLParser& operator=(const TECXMLParser&) = delete;

  // Reads the whole file (it stays open to other programs meanwhile) and loads it.
  // Throws FileError when the file cannot be read and XmlParseError when its
  // content cannot be read as a document.
  void LoadFromFile(const std::string& path);
  // Loads with the 4096-byte tokenizer (or the large one when DefaultLargeTokenizer
  // is set); on "Line too long" loads again with the large tokenizer, whose error
  // goes to the caller. The tree then holds what was read before the error.
  void LoadFromBytes(std::string_view bytes);

  // The document element with its subtree; unnamed and empty for an empty input.
  const TXMLItem& Root() const { return root_; }
  TXMLItem& Root() { return root_; }
  // The href of an "<?xml-stylesheet…?>" declaration, if one was read.
  const std::string& StyleSheet() const { return style_sheet_; }

  bool DefaultLargeTokenizer() const { return default_large_tokenizer_; }
  void SetDefaultLargeTokenizer(bool value) { default_large_tokenizer_ = value; }
  bool CrLfInAsString() const { return root_.CrLfInAsString(); }
  void SetCrLfInAsString(bool value) { root_.SetCrLfInAsString(value); }

  // Empties the tree and gives its memory back.
  void Clear();

 private:
  void Load(std::string_view bytes, bool large);
  void ReadDeclaration(std::string_view token);

  void SetNameAndAttributes(TXMLItem& item, std::string_view tag);

  std::pmr::monotonic_buffer_resource arena_;
  TXMLItem root_;
  std::string style_sheet_;
  bool default_large_tokenizer_ = false;
  std::vector<std::string> params_;  // reused for each tag
  std::string text_;                 // reused for each decoded text
};

// Replaces "&lt;", "&gt;", "&quot;" and "&amp;", in that order, each everywhere;
// the result of one step is not decoded again by an earlier one.
void DecodeXmlEntities(std::string& text);

// The element name of a start tag or an empty element token.
std::string_view XmlTagName(std::string_view tag);

// Splits the attributes of a tag token into params[0…n) as "name=value", the
// value unquoted and decoded, and returns n. A tag without a blank has none.
// The vector only grows, so its strings are reused from tag to tag.
size_t ParseXmlAttributes(std::string_view tag, std::vector<std::string>& params);

}  // namespace trelvo
