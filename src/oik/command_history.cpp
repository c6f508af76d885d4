/*
 * Reads, parses and rewrites the UDG command history file, a Windows-1251 text whose lines hold
 * six ";"-terminated fields. Loading converts the bytes to UTF-8, keeps the non-empty lines and
 * turns each one into a grid row with the kind number replaced by its name. Saving reads the
 * existing lines and appends the new command. It then stable-sorts all lines by their begin field,
 * latest first, and writes the whole file back in one atomic write.
 */
#include "oik/command_history.h"

#include <algorithm>
#include <utility>

#include "core/errors.h"
#include "core/operator.h"
#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "oik/udg_curve.h"

namespace trelvo {
namespace {

constexpr size_t kFieldCount = 6;
constexpr char kSeparator = ';';

// Field n is the text between the (n − 1)-th and the n-th ";" (a missing one is empty).
std::array<std::string_view, kFieldCount> SplitFields(std::string_view line) {
  std::array<std::string_view, kFieldCount> fields;
  size_t start = 0;
  // A field past the last ";" stays an empty view: "a;b" gives "a", "b" and four empty fields. The
  // start <= size test lets "a;" still give an empty second field.
  for (size_t n = 0; n < kFieldCount && start <= line.size(); ++n) {
    const size_t stop = line.find(kSeparator, start);
    fields[n] =
        line.substr(start, stop == std::string_view::npos ? line.size() - start : stop - start);
    if (stop == std::string_view::npos) break;
    start = stop + 1;
  }
  return fields;
}

// The lines of the file's bytes, converted to UTF-8; empty lines are skipped.
std::vector<std::string> SplitLines(std::string_view file_bytes) {
  std::vector<std::string> lines;
  const std::string text = Cp1251ToUtf8(file_bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    size_t line_end = stop;
    // A "\r" before "\n" is dropped, so CRLF files give the same lines; a line holding only "\r"
    // becomes empty and is skipped.
    if (line_end > start && text[line_end - 1] == '\r') --line_end;
    if (line_end > start) lines.emplace_back(text, start, line_end - start);
    start = stop + 1;
  }
  return lines;
}

// The lines of the file (none when there is no file). Throws FileError.
std::vector<std::string> ReadLines(const std::string& path) {
  if (!FileExists(path)) return {};
  return SplitLines(ReadFileBytes(path));
}

// The begin is field 2, counting from 0.
DateTime BeginOf(std::string_view line) { return ParseDateTime(SplitFields(line)[2]); }

}  // namespace

std::string CommandLine(const CommandFields& c) {
  std::string line;
  // Every field, the last one included, is followed by ";", so the line splits back into the same
  // six fields.
  for (const std::string* field : {&c.created, &c.kind, &c.begin, &c.end, &c.value, &c.name}) {
    line += *field;
    line += kSeparator;
  }
  return line;
}

bool CompareCommandsByBegin(std::string_view a, std::string_view b) {
  return BeginOf(a) > BeginOf(b);
}

CommandHistory LoadCommandHistory(const std::string& path) {
  try {
    if (!FileExists(path)) return {};
    return ParseCommandHistory(ReadFileBytes(path));
  } catch (const FileError&) {
    // A read that fails after the existence check gives no rows and marks the history incomplete.
    return {{}, false};
  }
}

CommandHistory ParseCommandHistory(std::string_view file_bytes) {
  CommandHistory history;
  const std::vector<std::string> lines = SplitLines(file_bytes);
  history.rows.reserve(lines.size());
  for (const std::string& line : lines) {
    const auto fields = SplitFields(line);
    const auto kind = TryParseInteger(fields[1]);
    // Reading stops at the first line whose kind is not an integer; the rows before it are kept.
    if (!kind) {
      history.complete = false;
      break;
    }
    CommandHistoryRow& row = history.rows.emplace_back();
    row[0] = fields[0];
    // A number with no kind name leaves the cell empty instead of stopping the load.
    row[1] = UdgCommandKindName(*kind).value_or("");
    for (size_t n = 2; n < kFieldCount; ++n) row[n] = fields[n];
  }
  return history;
}

bool SaveCommand(Operator& op, const std::string& path, const CommandFields& command) {
  try {
    std::vector<std::pair<DateTime, std::string>> lines;
    // Each begin is parsed once here, so the sort compares stored DateTimes instead of splitting
    // lines again.
    for (std::string& line : ReadLines(path)) {
      DateTime begin = BeginOf(line);
      lines.emplace_back(begin, std::move(line));
    }
    std::string added = CommandLine(command);
    lines.emplace_back(BeginOf(added), std::move(added));
    // Stable: of two commands with the same begin the one saved first stays first.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string text;
    text.reserve(lines.size() * 80);
    for (const auto& [begin, line] : lines) {
      text += line;
      text += "\r\n";
    }
    // Lines are written as CRLF in Windows-1251, the form SplitLines reads back.
    WriteFileAtomically(path, Utf8ToCp1251(text));
    return true;
  } catch (const StoppingError&) {
    op.ShowMessage("Не удается сохранить команду!(" + path + ")");
    return false;
  }
}

std::optional<DateTime> LatestBegin(const std::vector<CommandHistoryRow>& rows) {
  std::optional<DateTime> latest;
  for (const CommandHistoryRow& row : rows) {
    const DateTime begin = ParseDateTime(row[2]);
    // Only a strictly later begin replaces the current one. An empty vector returns nothing.
    if (!latest || begin > *latest) latest = begin;
  }
  return latest;
}

}  // namespace trelvo
