/*
 * Keeps an ini file as a list of text lines and edits it in place, so comments, blank lines and
 * the spelling of existing keys survive. IniDocument parses the lines, finds sections and keys
 * without regard to case, and sets one key or a batch of keys. IniFile caches the parsed document
 * against the file's device, inode, size and modification time, and reparses only when these
 * change. While holding, writes are kept as held values, laid over each load, and written out by
 * WriteHeld. The file is Windows-1251 with CR LF; in memory the text is UTF-8.
 */
#include "core/settings/ini_file.h"

#include <sys/stat.h>

#include <unordered_map>

#include "core/errors.h"
#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

// The name of a section header line "[name]", or nullopt for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimBlanks(line);
  // A header needs '[' first and a ']' after it; text after the first ']' is ignored, so "[Import]
  // ; note" names Import.
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

// The key and the raw value of an entry line "key=value".
std::optional<std::pair<std::string_view, std::string_view>> SplitEntry(std::string_view line) {
  // Splits at the first '=', so a value may itself contain '='. Both sides are trimmed.
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1))};
}

std::string Unquote(std::string_view value) {
  // Only matching single or double quotes at both ends are removed; a value with a quote at one
  // end only keeps it.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return std::string(value.substr(1, value.size() - 2));
  return std::string(value);
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view utf8_text) {
  IniDocument doc;
  size_t start = 0;
  while (start < utf8_text.size()) {
    size_t end = utf8_text.find('\n', start);
    if (end == std::string_view::npos) end = utf8_text.size();
    std::string_view line = utf8_text.substr(start, end - start);
    // Dropping a CR before the LF makes CR LF and LF files parse alike. A final newline adds no
    // empty line, because the loop stops at the end of the text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    doc.lines_.emplace_back(line);
    start = end + 1;
  }
  return doc;
}

std::string IniDocument::SerializeCp1251() const {
  std::string out;
  for (const auto& line : lines_) {
    out += Utf8ToCp1251(line);
    // Every line, the last one included, ends in CR LF.
    out += "\r\n";
  }
  return out;
}

std::optional<std::pair<size_t, size_t>> IniDocument::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i]);
    // The first matching header wins, so Get, Set and Entries never see a later section of the
    // same name.
    if (!name || !EqualsIgnoreCase(*name, TrimBlanks(section))) continue;
    size_t end = i + 1;
    while (end < lines_.size() && !SectionName(lines_[end])) ++end;
    return std::pair{i + 1, end};
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  for (size_t i = range->first; i < range->second; ++i) {
    const auto entry = SplitEntry(lines_[i]);
    // The first matching key in the section wins.
    if (entry && EqualsIgnoreCase(entry->first, TrimBlanks(key))) return Unquote(entry->second);
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> out;
  const auto range = FindSection(section);
  if (!range) return out;
  for (size_t i = range->first; i < range->second; ++i) {
    // Lines without '=' or with an empty key, such as "=x", are skipped.
    if (const auto entry = SplitEntry(lines_[i]); entry && !entry->first.empty())
      out.emplace_back(std::string(entry->first), Unquote(entry->second));
  }
  return out;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view raw_value) {
  // A line break in a value would add lines, even sections, to the file.
  std::string value(raw_value);
  for (char& c : value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  const std::string_view trimmed_key = TrimBlanks(key);
  const auto range = FindSection(section);
  if (!range) {
    lines_.push_back("[" + std::string(TrimBlanks(section)) + "]");
    lines_.push_back(std::string(trimmed_key) + "=" + std::string(value));
    return;
  }
  // Starting at the section's first line means a section with only blank lines gets the new key
  // right after its header.
  size_t last_entry = range->first;  // insert point: after the section's last non-blank line
  for (size_t i = range->first; i < range->second; ++i) {
    if (!TrimBlanks(lines_[i]).empty()) last_entry = i + 1;
    const auto entry = SplitEntry(lines_[i]);
    if (entry && EqualsIgnoreCase(entry->first, trimmed_key)) {
      // The key keeps its existing spelling and case; only the value changes. Later duplicate
      // lines of the key are left as they are.
      lines_[i] = std::string(entry->first) + "=" + std::string(value);
      return;
    }
  }
  // New keys go after the last non-blank line, so blank lines before the next section stay below
  // them.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last_entry),
                std::string(trimmed_key) + "=" + std::string(value));
}

void IniDocument::SetAll(std::string_view section,
                         const std::vector<std::pair<std::string, std::string>>& values) {
  // Each distinct key once: the name it first has, the value it last has.
  struct Key {
    std::string name, value;
    bool done = false;
  };
  std::vector<Key> keys;
  std::unordered_map<std::string, size_t> index;  // folded name -> its place in keys
  for (const auto& [name, raw_value] : values) {
    std::string value = raw_value;
    for (char& c : value) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    const std::string_view trimmed = TrimBlanks(name);
    // Keys are matched by folded name, so "count" and "Count" in one call are one key: the first
    // spelling is kept and the later value wins.
    const auto [at, added] = index.try_emplace(FoldCase(trimmed), keys.size());
    if (added) {
      keys.push_back({std::string(trimmed), std::move(value)});
    } else {
      keys[at->second].value = std::move(value);
    }
  }
  const auto range = FindSection(section);
  // A missing section gets its header at the end, and insert_at then points just after that
  // header.
  if (!range) lines_.push_back("[" + std::string(TrimBlanks(section)) + "]");
  size_t insert_at = lines_.size();
  if (range) {
    insert_at = range->first;  // after the section's last non-blank line
    for (size_t i = range->first; i < range->second; ++i) {
      if (!TrimBlanks(lines_[i]).empty()) insert_at = i + 1;
      const auto entry = SplitEntry(lines_[i]);
      if (!entry) continue;
      const auto found = index.find(FoldCase(entry->first));
      // Keys not in the batch are left untouched, and so are later duplicate lines of a key
      // already set.
      if (found == index.end() || keys[found->second].done) continue;
      // As Set does: the first line of the key takes the value, its name as written.
      keys[found->second].done = true;
      lines_[i] = std::string(entry->first) + "=" + keys[found->second].value;
    }
  }
  std::vector<std::string> added;
  for (const Key& key : keys) {
    // New keys follow in the order they first appear in values.
    if (!key.done) added.push_back(key.name + "=" + key.value);
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at),
                std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

std::optional<IniFile::Version> IniFile::VersionOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // Device, inode, size and nanosecond modification time together mark one version of the file; a
  // change in any of them forces a reparse.
  return Version{static_cast<unsigned long long>(st.st_dev),
                 static_cast<unsigned long long>(st.st_ino),
                 static_cast<unsigned long long>(st.st_size),
                 static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

const IniDocument& IniFile::Load() const {
  const auto version = VersionOf(path_);
  // With nothing held, the disk document is returned directly.
  if (held_.empty()) return LoadFromDisk(version);
  // The document with held values laid over it is rebuilt only when the file version has changed
  // since it was built, or after WriteString or Save has dropped it.
  if (!with_held_ || version != with_held_version_) {
    with_held_ = LoadFromDisk(version);
    ApplyHeld(*with_held_);
    with_held_version_ = version;
  }
  return *with_held_;
}

const IniDocument& IniFile::LoadFromDisk(const std::optional<Version>& version) const {
  // A matching version reuses the cached parse. A missing file has no version and never matches,
  // so it is checked again on each call.
  if (version && version == cached_version_) return cached_;
  // The cache is cleared first, so a failed read leaves an empty document rather than old content.
  cached_version_.reset();
  cached_ = IniDocument{};
  if (!version) return cached_;
  try {
    cached_ = IniDocument::Parse(Cp1251ToUtf8(ReadFileBytes(path_)));
    cached_version_ = version;
  } catch (const FileError&) {
  }
  return cached_;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  // A held value is found without building the whole document.
  for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
    if (EqualsIgnoreCase(TrimBlanks(held->section), TrimBlanks(section)) &&
        EqualsIgnoreCase(TrimBlanks(held->key), TrimBlanks(key)))
      return held->value;
  }
  // Keys that are not held are read from the disk document alone, without building the overlay.
  return LoadFromDisk(VersionOf(path_)).Get(section, key);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view default_value) const {
  // An empty value is returned as it is; only a missing key gives the default.
  if (auto value = Get(section, key)) return *value;
  return std::string(default_value);
}

IniDocument IniFile::LoadForWrite() const {
  const auto version = VersionOf(path_);
  // Unlike LoadFromDisk, a read failure here is not caught and goes to the caller.
  if (version && version == cached_version_) return cached_;
  // A file that exists but cannot be read must not be replaced by a file with one key.
  return FileExists(path_) ? IniDocument::Parse(Cp1251ToUtf8(ReadFileBytes(path_))) : IniDocument{};
}

void IniFile::ApplyHeld(IniDocument& doc) const {
  // Held values are applied in the order they were first held.
  for (const HeldValue& held : held_) doc.Set(held.section, held.key, held.value);
}

void IniFile::Save(const IniDocument& doc) {
  // Both caches are dropped before writing, so if the write fails the next load rereads the file.
  cached_version_.reset();
  with_held_.reset();
  // The file holds passwords: a new one is readable by its owner alone.
  WriteFileAtomically(path_, doc.SerializeCp1251(), NewFileAccess::kOwnerOnly);
  // What was just written is what the next read would parse.
  cached_ = doc;
  // The version is read back after writing, so the next Load finds a match and skips the parse.
  cached_version_ = VersionOf(path_);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // While holding, nothing touches the disk, and writing the same section and key again replaces
  // its held value.
  if (holding_) {
    with_held_.reset();
    for (HeldValue& held : held_) {
      // Held names are stored trimmed, so only the incoming names need trimming here.
      if (EqualsIgnoreCase(held.section, TrimBlanks(section)) &&
          EqualsIgnoreCase(held.key, TrimBlanks(key))) {
        held.value = std::string(value);
        return;
      }
    }
    held_.push_back(
        {std::string(TrimBlanks(section)), std::string(TrimBlanks(key)), std::string(value)});
    return;
  }
  Update([&](IniDocument& doc) { doc.Set(section, key, value); });
}

void IniFile::WriteHeld() {
  // Holding stops first, so later writes go straight through Update. With nothing held, no write
  // happens here.
  holding_ = false;
  if (!held_.empty()) Update([](IniDocument&) {});
}

}  // namespace trelvo
