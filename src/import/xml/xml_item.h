#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "import/xml/xml_arena.h"

namespace trelvo {

class TECXMLParser;

// One element of a document read by TECXMLParser. All texts are UTF-8 (the
// file's bytes are read as Windows-1251). The element owns its sub-items;
// their memory, and that of the texts, belongs to the parser that owns the tree
// and is given back when the parser loads the next document.
class TXMLItem {
 public:
  // The root of a parser's tree.
  explicit TXMLItem(TECXMLParser* parser);
  // A sub-item.
  explicit TXMLItem(TXMLItem* parent) : parent_(parent) {}
  TXMLItem(const TXMLItem&) = delete;
  TXMLItem& operator=(const TXMLItem&) = delete;

  std::string_view Name() const { return {name_, name_size_}; }
  // The character content, normalised; texts separated by child elements are
  // joined with CR LF.
  std::string_view Text() const { return {text_, text_size_}; }
  // The content of the element's last CDATA section, as written.
  std::string_view CData() const { return extra_ == nullptr ? std::string_view() : extra_->cdata; }
  // Attributes in document order, each "name=value" with the value unquoted and decoded.
  int ParamCount() const { return param_count_; }
  std::string_view Param(int index) const { return params_[index]; }

  int SubItemCount() const { return sub_item_count_; }
  int Count() const { return SubItemCount(); }
  const TXMLItem& SubItem(int index) const { return *sub_items_[index]; }
  TXMLItem& SubItem(int index) { return *sub_items_[index]; }

  const TXMLItem* Parent() const { return parent_; }
  TXMLItem* Parent() { return parent_; }
  // The parser that owns the tree (found through the root).
  TECXMLParser* Parser() const;

  // Formatting switch for writing XML text, kept by the root; reading ignores it.
  bool CrLfInAsString() const;
  void SetCrLfInAsString(bool value);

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
  // What few elements have, kept aside so that the element stays small: a
  // document has hundreds of thousands of them.
  struct Extra {
    std::string_view cdata;
    // Room in the text's buffer when the item owns it (0 while the text is a
    // token of the input): joined text grows geometrically, so many pieces
    // cost linear time.
    size_t text_capacity = 0;
    TECXMLParser* parser = nullptr;  // the root's
    bool crlf_in_as_string = true;   // the root's
  };
  XmlArena& Arena() const;
  Extra& MutableExtra(XmlArena& arena);
  // The parser's versions: the texts already live as long as the tree.
  TXMLItem& New(XmlArena& arena) {
    // The room is full when the count is 4 or a larger power of two.
    const int count = sub_item_count_;
    if (count == 0 || (count >= 4 && (count & (count - 1)) == 0)) {
      // The old array stays in the arena until the next document.
      TXMLItem** grown = arena.NewArray<TXMLItem*>(count == 0 ? 4 : count * 2);
      if (count > 0) std::memcpy(grown, sub_items_, sizeof(TXMLItem*) * count);
      sub_items_ = grown;
    }
    TXMLItem* item = arena.New<TXMLItem>(this);
    sub_items_[sub_item_count_++] = item;
    return *item;
  }
  void AdoptName(std::string_view name) { Assign(name_, name_size_, name); }
  void AdoptText(std::string_view text, XmlArena& arena) {
    // Text tokens carry no leading or trailing blanks, so an empty text is a blank one.
    if (text_size_ == 0 && extra_ == nullptr) {
      Assign(text_, text_size_, text);
      return;
    }
    JoinText(text, arena);
  }
  void JoinText(std::string_view text, XmlArena& arena);
  void AdoptParams(const std::string_view* params, int count) {
    params_ = params;
    param_count_ = count;
  }
  static void Assign(const char*& data, uint32_t& size, std::string_view text) {
    data = text.data();
    size = static_cast<uint32_t>(text.size());
  }

  const char* name_ = nullptr;
  const char* text_ = nullptr;
  const std::string_view* params_ = nullptr;
  // Room for sub-items grows by doubling from 4, so the count gives the capacity.
  TXMLItem** sub_items_ = nullptr;
  TXMLItem* parent_ = nullptr;
  Extra* extra_ = nullptr;
  uint32_t name_size_ = 0;
  uint32_t text_size_ = 0;
  int param_count_ = 0;
  int sub_item_count_ = 0;
};

}  // namespace trelvo
