/*
 * Gives the parser's tree elements their shared state and hand-building setters. Only the root
 * points at the parser, through the parser's own root_extra_, so every other member first walks up
 * to the root. Texts, names, attributes and sub-items are copied into the parser's arena. Joined
 * text grows in an owned buffer with CR LF between pieces.
 */
#include "import/xml/xml_item.h"

#include <algorithm>
#include <cstring>

#include "import/xml/xml_arena.h"
#include "import/xml/xml_parser.h"

namespace trelvo {

TXMLItem::TXMLItem(TECXMLParser* parser) : extra_(&parser->root_extra_) { extra_->parser = parser; }

TECXMLParser* TXMLItem::Parser() const {
  // Sub-items store no parser pointer, so each call costs one step per level of depth.
  const TXMLItem* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return root->extra_->parser;
}

bool TXMLItem::CrLfInAsString() const { return Parser()->root_extra_.crlf_in_as_string; }

void TXMLItem::SetCrLfInAsString(bool value) { Parser()->root_extra_.crlf_in_as_string = value; }

XmlArena& TXMLItem::Arena() const { return Parser()->arena_; }

TXMLItem::Extra& TXMLItem::MutableExtra(XmlArena& arena) {
  if (extra_ == nullptr) extra_ = arena.New<Extra>();
  return *extra_;
}

void TXMLItem::Clear() {
  name_ = text_ = nullptr;
  name_size_ = text_size_ = 0;
  params_ = nullptr;
  param_count_ = 0;
  sub_items_ = nullptr;
  sub_item_count_ = 0;
  // The root's extra_ is the parser's root_extra_, so clearing keeps the parser pointer and the CR
  // LF switch.
  if (extra_ != nullptr) {
    extra_->cdata = {};
    extra_->text_capacity = 0;
  }
}

TXMLItem& TXMLItem::New() { return New(Arena()); }

void TXMLItem::SetName(std::string_view name) { Assign(name_, name_size_, Arena().Copy(name)); }

void TXMLItem::AppendText(std::string_view text) {
  XmlArena& arena = Arena();
  AdoptText(arena.Copy(text), arena);
}

void TXMLItem::JoinText(std::string_view text, XmlArena& arena) {
  // The first piece is only pointed at; capacity 0 marks it as not owned, so the next join copies
  // it.
  if (text_size_ == 0) {
    Assign(text_, text_size_, text);
    if (extra_ != nullptr) extra_->text_capacity = 0;
    return;
  }
  Extra& extra = MutableExtra(arena);
  const size_t size = text_size_ + 2 + text.size();
  if (size > extra.text_capacity) {
    // Example: 10 bytes joined with 5 gives size 17 and capacity 17; joining 3 more gives size 22,
    // so capacity becomes max(22, 34) = 34.
    const size_t capacity = std::max(size, extra.text_capacity * 2);
    char* grown = arena.NewArray<char>(capacity);
    std::memcpy(grown, text_, text_size_);
    text_ = grown;
    extra.text_capacity = capacity;
  }
  char* joined = const_cast<char*>(text_);
  std::memcpy(joined + text_size_, "\r\n", 2);
  std::memcpy(joined + text_size_ + 2, text.data(), text.size());
  text_size_ = static_cast<uint32_t>(size);
}

void TXMLItem::AddParam(std::string_view param) {
  XmlArena& arena = Arena();
  // Each call allocates a fresh array one longer and copies the old one, which stays in the arena
  // until Reset.
  std::string_view* params = arena.NewArray<std::string_view>(param_count_ + 1);
  std::copy(params_, params_ + param_count_, params);
  params[param_count_] = arena.Copy(param);
  params_ = params;
  ++param_count_;
}

void TXMLItem::SetCData(std::string_view cdata) {
  XmlArena& arena = Arena();
  MutableExtra(arena).cdata = arena.Copy(cdata);
}

}  // namespace trelvo
