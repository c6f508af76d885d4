/*
 * Parses a compound file held in memory and hands out one named stream from it. The constructor
 * checks the signature and sector size, collects the allocation table's sector numbers from the
 * header and a chain of further sectors, and expands them into fat_. It then reads the directory
 * entries from their chain and loads the mini table and mini stream when the file has them.
 * ReadStream finds a stream entry and returns it through the mini chain, as a view straight into
 * the bytes, or as a copy put together by ReadChain.
 */
#include "import/spreadsheet/compound_file.h"

#include <algorithm>
#include <cstring>

#include "import/spreadsheet/sheet_error.h"

namespace trelvo {
namespace {

constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr size_t kEntrySize = 128;
constexpr uint32_t kMiniSectorSize = 64;

// Reads in host byte order through memcpy, so an unaligned offset is fine; at + 4 > size catches a
// value cut off by the end, such as at 510 in 512 bytes.
uint32_t U32(std::string_view b, size_t at) {
  if (at + 4 > b.size()) throw SheetError("файл .xls повреждён: структура обрывается");
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

uint16_t U16(std::string_view b, size_t at) {
  if (at + 2 > b.size()) throw SheetError("файл .xls повреждён: структура обрывается");
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

[[noreturn]] void Damaged(const std::string& what) {
  throw SheetError("файл .xls повреждён: " + what);
}

// Only a–z are folded, each upper-cased by subtracting 32, so "workbook" matches "Workbook"; all
// other bytes must be equal.
bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'a' && a[i] <= 'z') ? a[i] - 32 : a[i];
    const char y = (b[i] >= 'a' && b[i] <= 'z') ? b[i] - 32 : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Only a view of the bytes is kept, so the caller's buffer must outlive this object and every view
// ReadStream returns into it.
CompoundFile::CompoundFile(std::string_view bytes) : bytes_(bytes) {
  if (bytes.size() < 512 || bytes.substr(0, 8) != std::string_view(kSignature, 8))
    throw SheetError("файл не является книгой Excel (.xls)");
  const uint16_t shift = U16(bytes, 0x1E);
  if (shift != 9 && shift != 12) Damaged("неверный размер сектора");
  sector_size_ = 1u << shift;
  // Sector ids start after the header block of one sector size; with 512-byte sectors a 2049-byte
  // file gives (2049 - 1) / 512 = 4 sectors, the last only one byte long.
  sector_count_ = static_cast<uint32_t>((bytes.size() - 1) / sector_size_);
  mini_cutoff_ = U32(bytes, 0x38);
  const uint32_t fat_sectors = U32(bytes, 0x2C);
  if (fat_sectors > sector_count_) Damaged("таблица размещения больше файла");

  // The sectors of the allocation table: 109 in the header, the rest in a chain.
  std::vector<uint32_t> fat_ids;
  for (uint32_t k = 0; k < 109 && fat_ids.size() < fat_sectors; ++k)
    fat_ids.push_back(U32(bytes, 0x4C + 4 * k));
  uint32_t difat = U32(bytes, 0x44);
  // Each chained sector holds per_difat table sector numbers and, in its last slot, the next
  // sector of the chain: 127 numbers with 512-byte sectors.
  const uint32_t per_difat = sector_size_ / 4 - 1;
  for (uint32_t hops = 0; fat_ids.size() < fat_sectors; ++hops) {
    if (difat >= sector_count_ || hops > sector_count_) Damaged("цепочка таблицы размещения");
    const std::string_view s = Sector(difat);
    for (uint32_t k = 0; k < per_difat && fat_ids.size() < fat_sectors; ++k)
      fat_ids.push_back(U32(s, 4 * k));
    difat = U32(s, 4 * per_difat);
  }
  fat_.reserve(static_cast<size_t>(fat_sectors) * (sector_size_ / 4));
  for (const uint32_t id : fat_ids) {
    const std::string_view s = Sector(id);
    for (uint32_t k = 0; k < sector_size_ / 4; ++k) fat_.push_back(U32(s, 4 * k));
  }

  // UINT64_MAX declares no length, so ReadChain reads the directory to its end marker without
  // checking or trimming it.
  const std::string directory = ReadChain(U32(bytes, 0x30), UINT64_MAX);
  for (size_t at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
    const std::string_view e = std::string_view(directory).substr(at, kEntrySize);
    Entry entry;
    const uint16_t name_bytes = U16(e, 0x40);
    // Names are 16-bit units, and the last unit counted by name_bytes is left out, so 18 bytes
    // give eight characters; units from 0x80 up become '?'.
    for (size_t k = 0; k + 2 < std::min<size_t>(name_bytes, 64); k += 2) {
      const uint16_t ch = U16(e, k);
      entry.name += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    entry.type = static_cast<unsigned char>(e[0x42]);
    entry.start = U32(e, 0x74);
    entry.size = U32(e, 0x78);
    if (shift == 12) entry.size |= static_cast<uint64_t>(U32(e, 0x7C)) << 32;
    entries_.push_back(std::move(entry));
  }
  if (entries_.empty() || entries_[0].type != 5) Damaged("нет корневого каталога");

  // The mini stream holds the streams shorter than the cut-off.
  const uint32_t mini_fat_start = U32(bytes, 0x3C);
  // With either end marker, mini_fat_ stays empty and any small stream that has bytes fails in
  // ReadMiniChain.
  if (mini_fat_start != kEndOfChain && mini_fat_start != kFreeSector) {
    const std::string table = ReadChain(mini_fat_start, UINT64_MAX);
    for (size_t at = 0; at + 4 <= table.size(); at += 4) mini_fat_.push_back(U32(table, at));
    if (entries_[0].start != kEndOfChain)
      mini_stream_ = ReadChain(entries_[0].start, entries_[0].size);
  }
}

std::string_view CompoundFile::Sector(uint32_t id) const {
  if (id >= sector_count_) Damaged("сектор " + std::to_string(id) + " за концом файла");
  const size_t at = (static_cast<size_t>(id) + 1) * sector_size_;
  // The last sector may be cut short; what is missing reads as absent.
  return bytes_.substr(at, sector_size_);
}

std::string CompoundFile::ReadChain(uint32_t start, uint64_t size) const {
  std::string out;
  out.reserve(std::min<uint64_t>(size, bytes_.size()));
  uint32_t id = start;
  // More hops than the file has sectors means some sector repeats, so a looping chain ends in
  // SheetError instead of running forever.
  for (uint32_t hops = 0; id != kEndOfChain && out.size() < size; ++hops) {
    if (hops > sector_count_) Damaged("цепочка секторов замкнута в кольцо");
    if (id >= fat_.size()) Damaged("сектор " + std::to_string(id) + " вне таблицы размещения");
    out.append(Sector(id));
    id = fat_[id];
  }
  // With a declared size the chain must cover it, and the rest of the last sector is cut: 1200
  // bytes in three 512-byte sectors drops 336.
  if (size != UINT64_MAX) {
    if (out.size() < size) Damaged("поток короче заявленного");
    out.resize(size);
  }
  return out;
}

std::string CompoundFile::ReadMiniChain(uint32_t start, uint64_t size) const {
  std::string out;
  uint32_t id = start;
  for (uint32_t hops = 0; id != kEndOfChain && out.size() < size; ++hops) {
    if (hops > mini_fat_.size()) Damaged("цепочка мини-секторов замкнута в кольцо");
    if (id >= mini_fat_.size()) Damaged("мини-сектор вне таблицы");
    const size_t at = static_cast<size_t>(id) * kMiniSectorSize;
    if (at + kMiniSectorSize > mini_stream_.size()) Damaged("мини-сектор за концом потока");
    out.append(mini_stream_, at, kMiniSectorSize);
    id = mini_fat_[id];
  }
  if (out.size() < size) Damaged("поток короче заявленного");
  out.resize(size);
  return out;
}

// in_order holds while each sector's successor is the next id, except for the sector that
// completes the size: a 1200-byte stream starting at 10 needs fat[10] == 11 and fat[11] == 12,
// whatever fat[12] holds.
bool CompoundFile::ChainInOrder(uint32_t start, uint64_t size) const {
  uint64_t length = 0;
  bool in_order = true;
  uint32_t id = start;
  for (uint32_t hops = 0; id != kEndOfChain && length < size; ++hops) {
    if (hops > sector_count_) Damaged("цепочка секторов замкнута в кольцо");
    if (id >= fat_.size()) Damaged("сектор " + std::to_string(id) + " вне таблицы размещения");
    length += Sector(id).size();
    in_order = in_order && (length >= size || fat_[id] == id + 1);
    id = fat_[id];
  }
  if (length < size) Damaged("поток короче заявленного");
  return in_order;
}

std::optional<std::string_view> CompoundFile::ReadStream(std::string_view name,
                                                         std::string& copy) const {
  // The root at index 0 is skipped, and the first matching stream entry is taken, so a later
  // duplicate name is never read.
  for (size_t k = 1; k < entries_.size(); ++k) {
    const Entry& e = entries_[k];
    if (e.type != 2 || !SameAscii(e.name, name)) continue;
    if (e.size > bytes_.size()) Damaged("поток длиннее файла");
    if (e.start == kNoStream && e.size == 0) return std::string_view();
    if (e.size < mini_cutoff_) {
      copy = ReadMiniChain(e.start, e.size);
    } else if (ChainInOrder(e.start, e.size)) {
      // An in-order chain occupies consecutive bytes from its first sector, so the stream is
      // returned as a view into the file and copy is left untouched.
      return bytes_.substr((static_cast<size_t>(e.start) + 1) * sector_size_, e.size);
    } else {
      copy = ReadChain(e.start, e.size);
    }
    return std::string_view(copy);
  }
  return std::nullopt;
}

}  // namespace trelvo
