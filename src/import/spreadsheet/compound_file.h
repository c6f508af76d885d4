#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

// Reads one stream ("Workbook") out of a compound file, the container of
// ".xls" workbooks: sectors chained through the allocation table, small
// streams through the mini stream. Every sector number, chain and length is
// checked against the file, so a damaged file throws SheetError and never
// leads to a read outside the bytes or to an endless chain.
class CompoundFile {
 public:
  // Throws SheetError when the bytes are not a compound file or its tables are damaged.
  explicit CompoundFile(std::string_view bytes);

  // The stream with the name (compared without regard to letter case) in the
  // root storage; nothing when there is none. Throws SheetError when damaged.
  // The bytes are the file's own when the stream's sectors follow each other
  // in it, as writers usually lay them out; otherwise they are put together
  // in `copy`.
  std::optional<std::string_view> ReadStream(std::string_view name, std::string& copy) const;

 private:
  struct Entry {
    std::string name;  // ASCII names only are compared; others stay empty
    int type = 0;      // 1 storage, 2 stream, 5 root
    uint32_t start = 0;
    uint64_t size = 0;
  };
  std::string_view Sector(uint32_t id) const;
  std::string ReadChain(uint32_t start, uint64_t size) const;
  // Whether the chain is sectors one after another in the file; checks it as ReadChain does.
  bool ChainInOrder(uint32_t start, uint64_t size) const;
  std::string ReadMiniChain(uint32_t start, uint64_t size) const;

  std::string_view bytes_;
  uint32_t sector_size_ = 512;
  uint32_t sector_count_ = 0;
  uint32_t mini_cutoff_ = 4096;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> mini_fat_;
  std::string mini_stream_;
  std::vector<Entry> entries_;
};

}  // namespace trelvo
