#pragma once

// The settings file format of the original Windows program, written by hand
// because no library keeps its exact rules: names compared without regard to
// case (Cyrillic too, by Windows-1251), one pair of quotes stripped from a value,
// a write that touches only its own line and keeps every other line as it was,
// Windows-1251 text with CR LF line ends.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trelvo {

// The parsed lines of one ini file, UTF-8 in memory.
class IniDocument {
 public:
  static IniDocument Parse(std::string_view utf8_text);
  // Windows-1251 bytes with CR LF line ends, ready for the file.
  std::string SerializeCp1251() const;

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Line breaks in the value are written as blanks.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Many keys of one section, each set as Set would, in one pass over the section.
  void SetAll(std::string_view section,
              const std::vector<std::pair<std::string, std::string>>& values);
  // Every key of the first matching section with its value, in file order.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

 private:
  // Index range [begin, end) of the lines after the section's header; nullopt if absent.
  std::optional<std::pair<size_t, size_t>> FindSection(std::string_view section) const;

  std::vector<std::string> lines_;
};

// An ini file on disk: every read looks at the file as it is now, every write
// goes to the file at once through an atomic replace.
class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // The document as it is on disk now (empty when the file is missing or
  // unreadable). The parsed file is kept while the file's identity, size and
  // modification time stay the same, so many reads cost one parse.
  const IniDocument& Load() const;
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;
  // Throws FileError when the file cannot be written; the old file is left whole.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Several changes written with one replace of the file.
  template <typename Change>
  void Update(Change&& change) {
    IniDocument doc = LoadForWrite();
    ApplyHeld(doc);
    change(doc);
    Save(doc);
    held_.clear();
  }

  // From now on WriteString only holds its values in memory, where reads see
  // them, until WriteHeld puts them all into the file with one replace: an
  // import that switches days many times writes the settings file once.
  void HoldWrites() { holding_ = true; }
  bool holding() const { return holding_; }
  // Ends holding. Throws FileError; the values are then still held and go to
  // the file with the next write.
  void WriteHeld();

 private:
  // What identifies one version of the file on disk.
  struct Version {
    unsigned long long device = 0, inode = 0, size = 0;
    long long mtime_ns = 0;
    bool operator==(const Version&) const = default;
  };
  static std::optional<Version> VersionOf(const std::string& path);

  const IniDocument& LoadFromDisk(const std::optional<Version>& version) const;
  IniDocument LoadForWrite() const;
  void Save(const IniDocument& doc);
  void ApplyHeld(IniDocument& doc) const;

  struct HeldValue {
    std::string section, key, value;
  };

  std::string path_;
  mutable std::optional<Version> cached_version_;
  mutable IniDocument cached_;
  bool holding_ = false;
  std::vector<HeldValue> held_;
  // The file as on disk with the held values applied, for whole-document reads.
  mutable std::optional<IniDocument> with_held_;
  mutable std::optional<Version> with_held_version_;
};

}  // namespace trelvo
