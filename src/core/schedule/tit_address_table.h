#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace trelvo {

class IniFile;

// One object of the TIT address table: nine free-text fields in a fixed order.
struct TableAddrEntry {
  enum Field {
    kXmlName,
    kLayout12355Number,
    kPpbrAddress,
    kPpbrMinAddress,
    kPpbrMaxAddress,
    kPbrAddress,
    kPbrMinAddress,
    kPbrMaxAddress,
    kUdgAddress,
    kFieldCount
  };
  std::array<std::string, kFieldCount> fields;

  const std::string& XmlName() const { return fields[kXmlName]; }
  const std::string& Layout12355Number() const { return fields[kLayout12355Number]; }

  // "name;number;…" with all eight separators.
  std::string Join() const;
  // Split at every ";": empty fields keep their place, missing ones are empty,
  // text after the ninth field is ignored.
  static TableAddrEntry Split(const std::string& value);
};

// The [TableAddr] section of the settings file. Nothing is cached: every call
// reads the file as it is now, so the next import sees what the editor wrote.
class TitAddressTable {
 public:
  explicit TitAddressTable(IniFile& file) : file_(file) {}

  // The Count key, or nothing when the key is absent (or not a number).
  std::optional<int> TableAddrCount() const;
  // Key "index" split into fields; a missing key gives nine empty fields.
  TableAddrEntry ReadTableAddrEntry(int index) const;
  // Every entry in one read of the file. Without a Count key the table has one
  // entry (key "0") when one_without_count is set, else none.
  std::vector<TableAddrEntry> ReadAll(bool one_without_count) const;
  // Count and keys "0" … N-1 in one write of the file; keys beyond are left alone.
  void WriteTableAddr(const std::vector<TableAddrEntry>& entries);

 private:
  IniFile& file_;
};

}  // namespace trelvo
