/*
 * Reads and writes the [TableAddr] section of an ini file. Key Count gives the number of entries,
 * and keys 0…N−1 each hold one entry as nine ';'-separated fields. Reads go through IniFile::Load
 * on every call. Writes pass Count and all entries to a single Update that applies SetAll.
 */
#include "core/schedule/tit_address_table.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "core/platform/codepage.h"
#include "core/settings/ini_file.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

constexpr const char* kSection = "TableAddr";
// More objects than any centre has; a larger Count is a damaged key, not a table.
constexpr int64_t kMaxEntries = 100000;

std::optional<int> CountIn(const IniDocument& doc) {
  const auto value = doc.Get(kSection, "Count");
  if (!value) return std::nullopt;
  const auto count = TryParseInteger(*value);
  if (!count) return std::nullopt;
  // The count is clamped to 0…100000: a negative Count reads as 0 and a larger one as 100000.
  return static_cast<int>(std::clamp<int64_t>(*count, 0, kMaxEntries));
}

TableAddrEntry EntryIn(const IniDocument& doc, int index) {
  // A missing key splits as an empty string and gives nine empty fields.
  return TableAddrEntry::Split(doc.Get(kSection, std::to_string(index)).value_or(""));
}

}  // namespace

std::string TableAddrEntry::Join() const {
  std::string out = fields[0];
  // Always puts eight ';' between the nine fields, even empty ones, for example "a;;;;;;;;".
  for (int i = 1; i < kFieldCount; ++i) out += ";" + fields[i];
  return out;
}

TableAddrEntry TableAddrEntry::Split(const std::string& value) {
  TableAddrEntry entry;
  size_t start = 0;
  // Allowing start == size lets a trailing ';' give a last empty field. For example, "a;b" gives
  // a, b and seven empty fields.
  for (int i = 0; i < kFieldCount && start <= value.size(); ++i) {
    size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    entry.fields[i] = value.substr(start, end - start);
    start = end + 1;
  }
  return entry;
}

std::optional<int> TitAddressTable::TableAddrCount() const { return CountIn(file_.Load()); }

TableAddrEntry TitAddressTable::ReadTableAddrEntry(int index) const {
  return EntryIn(file_.Load(), index);
}

std::vector<TableAddrEntry> TitAddressTable::ReadAll(bool one_without_count) const {
  const IniDocument& doc = file_.Load();
  // A negative Count is an empty table.
  const int count = std::max(0, CountIn(doc).value_or(one_without_count ? 1 : 0));
  // One pass over the section instead of a search per key; the first of equal keys wins.
  std::unordered_map<std::string, std::string> values;
  // Keys are folded because the section's keys are matched without regard to case. The indexes
  // looked up are plain digits.
  for (auto& [key, value] : doc.Entries(kSection)) values.emplace(FoldCase(key), std::move(value));
  std::vector<TableAddrEntry> entries;
  for (int i = 0; i < count; ++i) {
    const auto found = values.find(std::to_string(i));
    entries.push_back(TableAddrEntry::Split(found == values.end() ? "" : found->second));
  }
  return entries;
}

void TitAddressTable::WriteTableAddr(const std::vector<TableAddrEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> values;
  values.reserve(entries.size() + 1);
  // Count comes first, then 0…N−1. SetAll replaces keys already present in place and appends the
  // new ones.
  values.emplace_back("Count", std::to_string(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i)
    values.emplace_back(std::to_string(i), entries[i].Join());
  file_.Update([&](IniDocument& doc) { doc.SetAll(kSection, values); });
}

}  // namespace trelvo
