/*
 * Edits an in-memory copy of the TIT address entries and tracks which entry is shown. Commit, Add
 * and RemoveCurrent set changed_ whenever they alter the copy.
 */
#include "core/schedule/tit_address_editing.h"

#include <string>

namespace trelvo {

void TitAddressWorkingCopy::Commit(const TableAddrEntry& shown) {
  // An index out of range, including −1 for an empty copy, drops the commit.
  if (current_ < 0 || current_ >= static_cast<int>(entries_.size())) return;
  entries_[current_] = shown;
  changed_ = true;
}

const TableAddrEntry& TitAddressWorkingCopy::Show(int index) {
  current_ = index;
  return entries_.at(index);
}

int TitAddressWorkingCopy::Add() {
  TableAddrEntry entry;
  // With 3 entries, the new one is named "Объект 3".
  entry.fields[TableAddrEntry::kXmlName] = "Объект " + std::to_string(entries_.size());
  entries_.push_back(std::move(entry));
  changed_ = true;
  return static_cast<int>(entries_.size()) - 1;
}

bool TitAddressWorkingCopy::RemoveCurrent() {
  // Refuses to remove the only entry left.
  if (entries_.size() <= 1) return false;
  entries_.erase(entries_.begin() + current_);
  current_ = 0;
  changed_ = true;
  return true;
}

}  // namespace trelvo
