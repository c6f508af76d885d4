#include "core/schedule/day_file.h"

#include <string_view>

#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

constexpr int kValueRows = 48;

// A cell is one line of the file whatever it holds: a line break inside it
// would shift every later cell, so it is written as a blank.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

std::string DayFileName(const std::string& directory, const std::string& date_text,
                        ScheduleKind kind) {
  std::string name = date_text;
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return directory + name + "(" + std::to_string(KindNumber(kind)) + ").txt";
}

void ReadDayFile(const std::string& path, DaySchedule& day, char decimal_separator) {
  const std::string text = Cp1251ToUtf8(ReadFileBytes(path));
  std::string_view rest = text;
  auto next_line = [&rest](std::string_view& line) {
    if (rest.empty()) return false;
    auto end = rest.find('\n');
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  };
  std::string_view line;
  for (int header = 0; header < 2; ++header) {
    if (next_line(line)) ParseInteger(line);
  }
  for (int c = 1; c <= 4; ++c) {
    for (int r = 1; r <= kValueRows; ++r) {
      std::string& cell = day.Cell(c, r);
      if (next_line(line)) {
        cell.assign(line);
        for (char& ch : cell) {
          // Files written before the separator changed hold the other one.
          if (ch == '.' || ch == ',') ch = decimal_separator;
        }
      } else {
        cell.clear();
      }
    }
  }
}

void WriteDayFile(const std::string& path, const DaySchedule& day, const std::string& date_text) {
  std::string text = "5\r\n49\r\n";
  for (int c = 1; c <= 4; ++c) {
    for (int r = 1; r <= kValueRows; ++r) {
      text += OneLine(day.Cell(c, r));
      text += "\r\n";
    }
  }
  text += date_text;
  text += "\r\n";
  WriteFileAtomically(path, Utf8ToCp1251(text));
}

}  // namespace trelvo
