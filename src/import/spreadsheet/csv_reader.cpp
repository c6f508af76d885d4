// A ".csv" file opened the way a spreadsheet program with Russian regional
// settings opens it: fields split at ";", double quotes around a field with
// "" for a quote inside, UTF-8 after a byte-order mark and Windows-1251
// otherwise. A field that reads as a number, a date or a time becomes one and
// is shown in the form the program gives it; any other field is text as it stands.
#include <optional>

#include "core/platform/codepage.h"
#include "import/spreadsheet/displayed_number.h"
#include "import/spreadsheet/sheet_read_guard.h"

namespace trelvo {
namespace {

// Days from 30.12.1899 (serial 0) to the date.
long long SerialOfDate(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468 + 25569;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads 1 to max_digits digits at i.
bool Digits(std::string_view s, size_t& i, size_t min_digits, size_t max_digits, int& value) {
  const size_t start = i;
  value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < max_digits)
    value = value * 10 + (s[i++] - '0');
  return i - start >= min_digits && (i == s.size() || s[i] < '0' || s[i] > '9');
}

// "h:mm" or "h:mm:ss" at i: the fraction of a day; seconds tells which form.
std::optional<double> TimeAt(std::string_view s, size_t& i, bool& seconds) {
  int h = 0, m = 0, sec = 0;
  if (!Digits(s, i, 1, 2, h) || i >= s.size() || s[i] != ':') return std::nullopt;
  ++i;
  if (!Digits(s, i, 2, 2, m) || h > 23 || m > 59) return std::nullopt;
  seconds = i < s.size() && s[i] == ':';
  if (seconds) {
    ++i;
    if (!Digits(s, i, 2, 2, sec) || sec > 59) return std::nullopt;
  }
  return (h * 3600 + m * 60 + sec) / 86400.0;
}

// "d.m.yyyy" or "d.m.yy", optionally followed by a time: the serial and its format.
bool ReadDate(std::string_view s, double& serial, std::string& format) {
  size_t i = 0;
  int d = 0, m = 0, y = 0;
  if (!Digits(s, i, 1, 2, d) || i >= s.size() || s[i] != '.') return false;
  ++i;
  if (!Digits(s, i, 1, 2, m) || i >= s.size() || s[i] != '.') return false;
  ++i;
  const size_t year_start = i;
  if (!Digits(s, i, 2, 4, y) || i - year_start == 3) return false;
  if (i - year_start == 2) y += y < 30 ? 2000 : 1900;
  if (m < 1 || m > 12 || d < 1 || d > DaysIn(y, m) || y < 1900) return false;
  serial = static_cast<double>(SerialOfDate(y, m, d));
  format = "dd.mm.yyyy";
  if (i == s.size()) return true;
  if (s[i] != ' ') return false;
  ++i;
  bool seconds = false;
  const auto time = TimeAt(s, i, seconds);
  if (!time || i != s.size()) return false;
  serial += *time;
  format = seconds ? "dd.mm.yyyy h:mm:ss" : "dd.mm.yyyy h:mm";
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void AddField(SheetCells& cells, uint32_t row, uint32_t column, std::string_view field) {
  if (field.empty()) return;
  const std::string_view t = Trimmed(field);
  double value = 0;
  std::string format;
  // A date has its first point, a time its colon, after one or two digits.
  const auto second_or_third = [&](char c) { return t.size() > 2 && (t[1] == c || t[2] == c); };
  if (second_or_third('.') && ReadDate(t, value, format)) {
    cells.AddNumber(row, column, value, cells.AddFormat(format));
    return;
  }
  if (second_or_third(':')) {
    size_t i = 0;
    bool seconds = false;
    if (const auto time = TimeAt(t, i, seconds); time && i == t.size()) {
      cells.AddNumber(row, column, *time, cells.AddFormat(seconds ? "h:mm:ss" : "h:mm"));
      return;
    }
  }
  std::string_view number = t;
  const bool percent = !number.empty() && number.back() == '%';
  if (percent) number.remove_suffix(1);
  if (!percent && ReadPlainDecimal(number, ',', value)) {
    cells.AddNumber(row, column, value, SheetCells::kGeneralFormat);
    return;
  }
  if (ReadDisplayedNumber(number, ',', value)) {
    const bool exponent =
        number.find('e') != std::string_view::npos || number.find('E') != std::string_view::npos;
    const bool decimals = number.find(',') != std::string_view::npos;
    if (percent) {
      cells.AddNumber(row, column, value / 100, cells.AddFormat(decimals ? "0.00%" : "0%"));
    } else {
      cells.AddNumber(row, column, value, cells.AddFormat(exponent ? "0.00E+00" : "General"));
    }
    return;
  }
  cells.AddString(row, column, cells.AddString(field));
}

bool HasHighBytes(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

SheetRead ReadCsvBytes(std::string_view bytes, char decimal_separator) {
  // The separators, quotes and line ends are the same bytes in both encodings,
  // so fields are found in the bytes as they are; only a field with letters
  // beyond ASCII is converted from Windows-1251.
  const bool utf8 = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  const std::string_view text = utf8 ? bytes.substr(3) : bytes;
  return GuardedSheetRead(decimal_separator, [&](SheetCells& cells) {
    // Each field ends at a separator or a line end: room for that many cells.
    size_t ends = 1;
    for (const char c : text) ends += c == ';' || c == '\n';
    cells.Reserve(ends);
    uint32_t row = 1, column = 1;
    std::string quoted, converted;
    size_t i = 0;
    bool line_has_content = false;
    for (;;) {
      // One field, up to a separator or a line end outside quotes.
      const size_t start = i;
      std::string_view field;
      bool high = false;
      if (i < text.size() && text[i] == '"') {
        quoted.clear();
        while (i < text.size()) {
          const char c = text[i];
          if (c == '"' && quoted.empty()) {
            // A quoted part: up to the quote that is not doubled.
            for (++i; i < text.size(); ++i) {
              if (text[i] != '"') {
                quoted += text[i];
              } else if (i + 1 < text.size() && text[i + 1] == '"') {
                quoted += '"';
                ++i;
              } else {
                ++i;
                break;
              }
            }
          } else if (c == ';' || c == '\r' || c == '\n') {
            break;
          } else {
            quoted += c;
            ++i;
          }
        }
        field = quoted;
        high = HasHighBytes(field);
      } else {
        unsigned char bits = 0;  // the high bit tells of letters beyond ASCII
        for (; i < text.size(); ++i) {
          const char c = text[i];
          if (c == ';' || c == '\r' || c == '\n') break;
          bits |= static_cast<unsigned char>(c);
        }
        field = text.substr(start, i - start);
        high = bits >= 0x80;
      }
      line_has_content = line_has_content || i > start;
      if (!utf8 && high) {
        converted = Cp1251ToUtf8(field);
        field = converted;
      }
      if (i >= text.size()) {
        if (line_has_content) AddField(cells, row, column, field);
        break;
      }
      AddField(cells, row, column, field);
      if (text[i] == ';') {
        if (++column > SheetCells::kMaxColumn) throw SheetError("слишком много столбцов");
        line_has_content = true;
        ++i;
      } else {
        i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        if (++row > SheetCells::kMaxRow) throw SheetError("слишком много строк");
        column = 1;
        line_has_content = false;
      }
    }
    cells.Finish();
  });
}

}  // namespace trelvo
