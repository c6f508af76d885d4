#pragma once

#include <string_view>

namespace trelvo {

class TECXMLParser;
class XmlArena;

// One element of a document read by TECXMLParser. All texts are UTF-8 (the
// file's bytes are read as Windows-1251). The element owns its sub-items;
// their memory, and that of the texts, belongs to the parser that owns the tree
// and is given back when the parser loads the next document.
class TXMLItem {
 public:
  TXMLItem(TECXMLParser* parser, TXMLItem* parent) : parent_(parent), parser_(parser) {}
  TXMLItem(const TXMLItem&) = delete;
  TXMLItem& operator=(const TXMLItem&) = delete;

  std::string_view Name() const { return name_; }
  // The character content, normalised; texts separated by child elements are
  // joined with CR LF.
  std::string_view Text() const { return text_; }
  // The content of the element's last CDATA section, as written.
  std::string_view CData() const { return cdata_; }
  // Attributes in document order, each "name=value" with the value unquoted and decoded.
  int ParamCount() const { return param_count_; }
  std::string_view Param(int index) const { return params_[index]; }

  int SubItemCount() const { return sub_item_count_; }
  int Count() const { return SubItemCount(); }
  const TXMLItem& SubItem(int index) const { return *sub_items_[index]; }
  TXMLItem& SubItem(int index) { return *sub_items_[index]; }

  const TXMLItem* Parent() const { return parent_; }
  TXMLItem* Parent() { return parent_; }
  TECXMLParser* Parser() const { return parser_; }

  // Formatting switch for writing XML text; reading ignores it.
  bool CrLfInAsString() const { return crlf_in_as_string_; }
  void SetCrLfInAsString(bool value) { crlf_in_as_string_ = value; }

  // Drops every sub-item and empties the name, text, attributes and CDATA.
  void Clear();
  // Appends an empty sub-item and returns it.
  TXMLItem& New();

  // Setters for building a tree by hand; the texts are copied.
  void SetName(std::string_view name);
  void AppendText(std::string_view text);
  void AddParam(std::string_view param);
  void SetCData(std::string_view cdata);

 private:
  friend class TECXMLParser;
  XmlArena& Arena() const;
  // The parser's versions: the texts already live as long as the tree.
  void AdoptText(std::string_view text);
  void AdoptParams(const std::string_view* params, int count);

  std::string_view name_;
  std::string_view text_;
  // Room in text_'s buffer when the item owns it (0 while text_ is a token of
  // the input): joined text grows geometrically, so many pieces cost linear time.
  size_t text_capacity_ = 0;
  const std::string_view* params_ = nullptr;
  int param_count_ = 0;
  int sub_item_count_ = 0;
  int sub_item_capacity_ = 0;
  TXMLItem** sub_items_ = nullptr;
  TXMLItem* parent_;
  TECXMLParser* parser_;
  bool crlf_in_as_string_ = true;
  std::string_view cdata_;
};

}  // namespace trelvo
