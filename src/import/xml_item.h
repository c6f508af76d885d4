#pragma once

#include <memory_resource>
#include <string>
#include <string_view>

namespace trelvo {

class TECXMLParser;

// One element of a document read by TECXMLParser. All texts are UTF-8 (the
// file's bytes are read as Windows-1251). The element owns its sub-items; their
// memory comes from the arena of the parser that owns the tree.
class TXMLItem {
 public:
  using allocator_type = std::pmr::polymorphic_allocator<>;

  TXMLItem(TECXMLParser* parser, TXMLItem* parent, allocator_type allocator);
  ~TXMLItem();
  TXMLItem(const TXMLItem&) = delete;
  TXMLItem& operator=(const TXMLItem&) = delete;

  std::string_view Name() const { return name_; }
  // The character content, normalised; texts separated by child elements are
  // joined with CR LF.
  std::string_view Text() const { return text_; }
  // The content of the element's last CDATA section, as written.
  std::string_view CData() const { return cdata_; }
  // Attributes in document order, each "name=value" with the value unquoted and decoded.
  int ParamCount() const { return static_cast<int>(params_.size()); }
  std::string_view Param(int index) const { return params_[index]; }

  int SubItemCount() const { return static_cast<int>(sub_items_.size()); }
  int Count() const { return SubItemCount(); }
  const TXMLItem& SubItem(int index) const { return *sub_items_[index]; }
  TXMLItem& SubItem(int index) { return *sub_items_[index]; }

  const TXMLItem* Parent() const { return parent_; }
  TXMLItem* Parent() { return parent_; }
  TECXMLParser* Parser() const { return parser_; }

  // Formatting switch for writing XML text; reading ignores it.
  bool CrLfInAsString() const { return crlf_in_as_string_; }
  void SetCrLfInAsString(bool value) { crlf_in_as_string_ = value; }

  // Frees every sub-item and empties the name, text, attributes and CDATA.
  void Clear();
  // Appends an empty sub-item and returns it.
  TXMLItem& New();

  // The setters take the file's Windows-1251 bytes.
  void SetNameBytes(std::string_view bytes);
  void AppendTextBytes(std::string_view bytes);
  void AddParamBytes(std::string_view bytes);
  void SetCDataBytes(std::string_view bytes);

 private:
  std::pmr::string name_;
  std::pmr::string text_;
  std::pmr::vector<std::pmr::string> params_;
  std::pmr::vector<TXMLItem*> sub_items_;
  TXMLItem* parent_;
  TECXMLParser* parser_;
  bool crlf_in_as_string_ = true;
  std::pmr::string cdata_;
};

}  // namespace trelvo
