#include "import/xml/xml_item.h"

#include <algorithm>
#include <cstring>

#include "import/xml/xml_arena.h"
#include "import/xml/xml_parser.h"

namespace trelvo {

XmlArena& TXMLItem::Arena() const { return parser_->arena_; }

void TXMLItem::Clear() {
  name_ = text_ = cdata_ = {};
  text_capacity_ = 0;
  params_ = nullptr;
  param_count_ = 0;
  sub_items_ = nullptr;
  sub_item_count_ = sub_item_capacity_ = 0;
}

TXMLItem& TXMLItem::New() {
  XmlArena& arena = Arena();
  if (sub_item_count_ == sub_item_capacity_) {
    // The old array stays in the arena until the next document.
    const int capacity = std::max(4, sub_item_capacity_ * 2);
    TXMLItem** grown = arena.NewArray<TXMLItem*>(capacity);
    if (sub_item_count_ > 0) std::memcpy(grown, sub_items_, sizeof(TXMLItem*) * sub_item_count_);
    sub_items_ = grown;
    sub_item_capacity_ = capacity;
  }
  TXMLItem* item = arena.New<TXMLItem>(parser_, this);
  sub_items_[sub_item_count_++] = item;
  return *item;
}

void TXMLItem::SetName(std::string_view name) { name_ = Arena().Copy(name); }

void TXMLItem::AppendText(std::string_view text) { AdoptText(Arena().Copy(text)); }

void TXMLItem::AdoptText(std::string_view text) {
  // Text tokens carry no leading or trailing blanks, so an empty text is a blank one.
  if (text_.empty()) {
    text_ = text;
    text_capacity_ = 0;
    return;
  }
  const size_t size = text_.size() + 2 + text.size();
  if (size > text_capacity_) {
    const size_t capacity = std::max(size, text_capacity_ * 2);
    char* grown = Arena().NewArray<char>(capacity);
    std::memcpy(grown, text_.data(), text_.size());
    text_ = {grown, text_.size()};
    text_capacity_ = capacity;
  }
  char* joined = const_cast<char*>(text_.data());
  std::memcpy(joined + text_.size(), "\r\n", 2);
  std::memcpy(joined + text_.size() + 2, text.data(), text.size());
  text_ = {joined, size};
}

void TXMLItem::AddParam(std::string_view param) {
  std::string_view* params = Arena().NewArray<std::string_view>(param_count_ + 1);
  std::copy(params_, params_ + param_count_, params);
  params[param_count_] = Arena().Copy(param);
  params_ = params;
  ++param_count_;
}

void TXMLItem::AdoptParams(const std::string_view* params, int count) {
  params_ = params;
  param_count_ = count;
}

void TXMLItem::SetCData(std::string_view cdata) { cdata_ = Arena().Copy(cdata); }

}  // namespace trelvo
