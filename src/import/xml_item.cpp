#include "import/xml_item.h"

#include "core/codepage.h"

namespace trelvo {
namespace {

bool IsAscii(std::string_view bytes) {
  unsigned char any_high = 0;
  for (char c : bytes) any_high |= static_cast<unsigned char>(c);
  return any_high < 0x80;
}

// Stores Windows-1251 bytes as UTF-8; plain ASCII needs no conversion.
void AssignUtf8(std::pmr::string& to, std::string_view bytes) {
  if (IsAscii(bytes)) {
    to.assign(bytes);
  } else {
    to.assign(Cp1251ToUtf8(bytes));
  }
}

}  // namespace

TXMLItem::TXMLItem(TECXMLParser* parser, TXMLItem* parent, allocator_type allocator)
    : name_(allocator),
      text_(allocator),
      params_(allocator),
      sub_items_(allocator),
      parent_(parent),
      parser_(parser),
      cdata_(allocator) {}

TXMLItem::~TXMLItem() { Clear(); }

void TXMLItem::Clear() {
  allocator_type allocator = sub_items_.get_allocator();
  for (TXMLItem* item : sub_items_) allocator.delete_object(item);
  // Fresh containers give their storage back, so the arena can be reset afterwards.
  sub_items_ = std::pmr::vector<TXMLItem*>(allocator);
  params_ = std::pmr::vector<std::pmr::string>(allocator);
  name_ = std::pmr::string(allocator);
  text_ = std::pmr::string(allocator);
  cdata_ = std::pmr::string(allocator);
}

TXMLItem& TXMLItem::New() {
  allocator_type allocator = sub_items_.get_allocator();
  TXMLItem* item = allocator.new_object<TXMLItem>(parser_, this);  // the allocator goes last
  sub_items_.push_back(item);
  return *item;
}

void TXMLItem::SetNameBytes(std::string_view bytes) { AssignUtf8(name_, bytes); }

void TXMLItem::AppendTextBytes(std::string_view bytes) {
  std::pmr::string decoded(text_.get_allocator());
  AssignUtf8(decoded, bytes);
  // Text tokens carry no leading or trailing blanks, so an empty text is a blank one.
  if (text_.empty()) {
    text_ = std::move(decoded);
  } else {
    text_ += "\r\n";
    text_ += decoded;
  }
}

void TXMLItem::AddParamBytes(std::string_view bytes) { AssignUtf8(params_.emplace_back(), bytes); }

void TXMLItem::SetCDataBytes(std::string_view bytes) { AssignUtf8(cdata_, bytes); }

}  // namespace trelvo
