#pragma once

#include <vector>

#include "core/schedule/tit_address_table.h"

namespace trelvo {

// The working copy of the TIT address table while its editor is open: the
// entries in order and the one shown. The stored table changes only when the
// editor writes the copy back.
class TitAddressWorkingCopy {
 public:
  // Entry 0 counts as shown; an empty table shows nothing until one is shown.
  explicit TitAddressWorkingCopy(std::vector<TableAddrEntry> entries)
      : entries_(std::move(entries)), current_(entries_.empty() ? -1 : 0) {}

  const std::vector<TableAddrEntry>& entries() const { return entries_; }
  int current_index() const { return current_; }
  bool changed() const { return changed_; }

  // The fields shown go into the entry shown (nothing when no entry is shown).
  void Commit(const TableAddrEntry& shown);
  // Makes entry i the one shown and returns it.
  const TableAddrEntry& Show(int index);
  // Appends "Объект N" (N = the number of entries before it) and returns its index.
  int Add();
  // Removes the entry shown unless it is the last one left; entry 0 is then shown.
  bool RemoveCurrent();

 private:
  std::vector<TableAddrEntry> entries_;
  int current_;
  bool changed_ = false;
};

}  // namespace trelvo
