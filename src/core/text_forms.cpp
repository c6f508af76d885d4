/*
 * Converts dates, times, integers, booleans and decimals between values and the text forms of the
 * settings and day files, and formats journal stamps. Dates go through a day count: DaysFromCivil
 * and CivilFromDays map calendar dates to days and back, and the DateTime arithmetic builds on
 * them. Parsers trim, read day.month.year and h:mm[:ss] with bounded digit counts and reject
 * trailing text. Try forms return nullopt; the others throw ConversionError quoting the input.
 */
#include "core/text_forms.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/errors.h"

namespace trelvo {
namespace {

// Days since 01.01.1970 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at the year's end; January and February
  // belong to the previous year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // month <= 2 moves January and February back into the next calendar year, undoing the
  // March-based count.
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Indexing by month - 1 is reached only with 1..12, because ParseDatePart's short-circuit checks
  // the month first.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads 1..max_digits digits at text[pos]; advances pos.
std::optional<int> ReadNumber(std::string_view text, size_t& pos, size_t min_digits,
                              size_t max_digits) {
  size_t start = pos;
  int value = 0;
  // Stops at max_digits even when more digits follow. Reading 123 with max 2 leaves pos at the 3,
  // and the caller's separator check fails.
  while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos - start < min_digits) return std::nullopt;
  return value;
}

std::optional<DateTime> ParseDatePart(std::string_view text, size_t& pos) {
  auto d = ReadNumber(text, pos, 1, 2);
  if (!d || pos >= text.size() || text[pos] != '.') return std::nullopt;
  ++pos;
  auto m = ReadNumber(text, pos, 1, 2);
  if (!m || pos >= text.size() || text[pos] != '.') return std::nullopt;
  ++pos;
  const size_t year_start = pos;
  auto y = ReadNumber(text, pos, 2, 4);
  // Only two- or four-digit years are taken; three digits are rejected.
  if (!y || (pos - year_start != 2 && pos - year_start != 4)) return std::nullopt;
  int year = *y;
  // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
  if (pos - year_start == 2) year += year < 50 ? 2000 : 1900;
  if (*m < 1 || *m > 12 || *d < 1 || *d > DaysInMonth(year, *m) || year < 1) return std::nullopt;
  return DateTime{year, *m, *d, 0, 0, 0};
}

bool ParseTimePart(std::string_view text, size_t& pos, DateTime& into) {
  auto h = ReadNumber(text, pos, 1, 2);
  if (!h || pos >= text.size() || text[pos] != ':') return false;
  ++pos;
  auto mi = ReadNumber(text, pos, 1, 2);
  if (!mi) return false;
  // Seconds are optional and default to 0, so 7:05 parses as 7:05:00.
  int s = 0;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    auto sec = ReadNumber(text, pos, 1, 2);
    if (!sec) return false;
    s = *sec;
  }
  if (*h > 23 || *mi > 59 || s > 59) return false;
  into.hour = *h;
  into.minute = *mi;
  into.second = s;
  return true;
}

}  // namespace

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

int64_t DateTime::ToSeconds() const {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
         hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromSeconds(int64_t seconds) {
  // Division truncates toward zero, so negatives are moved down. For -1, days becomes -1 and rest
  // 86399, which is 23:59:59 of the previous day.
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  DateTime out;
  CivilFromDays(days, out.year, out.month, out.day);
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

DateTime DateTime::AddDays(int days) const { return FromSeconds(ToSeconds() + days * 86400LL); }

// Counts whole calendar days only; the time of day is ignored.
int DateTime::DaysUntil(const DateTime& other) const {
  return static_cast<int>(
      DaysFromCivil(other.year, static_cast<unsigned>(other.month),
                    static_cast<unsigned>(other.day)) -
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
}

std::string FormatDate(const DateTime& date) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day, date.month, date.year);
  return buf;
}

std::string FormatTime(const DateTime& time) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", time.hour, time.minute, time.second);
  return buf;
}

std::string FormatDateTime(const DateTime& value) {
  // A value at midnight is written as a bare date, which ParseDateTime also accepts.
  if (value.hour == 0 && value.minute == 0 && value.second == 0) return FormatDate(value);
  // The hour is not zero-padded, matching the one- or two-digit hour that ParseTimePart accepts.
  return FormatDate(value) + " " + FormatTime(value);
}

std::string FormatHourMinute(int hour, int minute) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", hour, minute);
  return buf;
}

void WriteLogStamp(const DateTime& value, char* out) {
  // Written digit by digit: the journal formats a stamp for every log line.
  auto two_digits = [](int n, char* at) {
    n = n < 0 ? 0 : n % 100;
    at[0] = static_cast<char>('0' + n / 10);
    at[1] = static_cast<char>('0' + n % 10);
  };
  out[0] = '[';
  two_digits(value.day, out + 1);
  out[3] = '.';
  two_digits(value.month, out + 4);
  out[6] = ' ';
  two_digits(value.hour, out + 7);
  out[9] = ':';
  two_digits(value.minute, out + 10);
  out[12] = ']';
  // Writes indices 0..13 and no terminating null, so out must have room for 14 characters.
  out[13] = ' ';
}

std::string FormatLogStamp(const DateTime& value) {
  std::string stamp(kLogStampSize, ' ');
  WriteLogStamp(value, stamp.data());
  return stamp;
}

std::optional<DateTime> TryParseDate(std::string_view text) {
  text = TrimBlanks(text);
  size_t pos = 0;
  auto date = ParseDatePart(text, pos);
  // Text after the date, such as a time, makes this fail.
  if (!date || pos != text.size()) return std::nullopt;
  return date;
}

DateTime ParseDate(std::string_view text) {
  if (auto date = TryParseDate(text)) return *date;
  throw ConversionError(Quoted(text) + " не является допустимой датой");
}

DateTime ParseTime(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  size_t pos = 0;
  DateTime out{};
  if (!ParseTimePart(t, pos, out) || pos != t.size())
    throw ConversionError(Quoted(text) + " не является допустимым временем");
  return out;
}

DateTime ParseDateTime(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  size_t pos = 0;
  auto date = ParseDatePart(t, pos);
  bool ok = date.has_value();
  if (ok && pos < t.size()) {
    // At least one blank must separate date and time; further blanks are skipped.
    ok = t[pos] == ' ';
    while (pos < t.size() && t[pos] == ' ') ++pos;
    ok = ok && ParseTimePart(t, pos, *date) && pos == t.size();
  }
  if (!ok) throw ConversionError(Quoted(text) + " не является допустимой датой и временем");
  return *date;
}

std::optional<int64_t> TryParseInteger(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  // Both 0x1F and $1F select base 16. A lone "0x" or "$" stays decimal and then fails.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  } else if (t.size() > 1 && t[0] == '$') {
    base = 16;
    t.remove_prefix(1);
  }
  // from_chars would take a second sign of its own ("--5").
  if (t.empty() || !std::isxdigit(static_cast<unsigned char>(t[0]))) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, base);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  // Negation happens after parsing, so a magnitude above int64's maximum fails rather than giving
  // the most negative value.
  return negative ? -value : value;
}

int64_t ParseInteger(std::string_view text) {
  if (auto v = TryParseInteger(text)) return *v;
  throw ConversionError(Quoted(text) + " не является допустимым целым числом");
}

bool ParseTextBoolean(std::string_view text) {
  // Any integer form is tried first, so "-1", "2" and "0x0" all count.
  if (auto v = TryParseInteger(text)) return *v != 0;
  const std::string_view t = TrimBlanks(text);
  auto equals = [&](std::string_view word) {
    if (t.size() != word.size()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
      // Only ASCII letters are lowercased, so True, TRUE and true all match.
      if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
    }
    return true;
  };
  if (equals("true")) return true;
  if (equals("false")) return false;
  throw ConversionError(Quoted(text) + " не является допустимым логическим значением");
}

std::optional<double> TryParseDecimal(std::string_view text, char separator) {
  std::string t(TrimBlanks(text));
  if (t.empty()) return std::nullopt;
  for (char& c : t) {
    // Only the given separator is taken as the decimal point. With ',', the text 1,5 gives 1.5,
    // while 1.5 is rejected.
    if (c == separator) {
      c = '.';
    } else if (c == '.' || c == ',') {
      return std::nullopt;  // a separator other than the program's own
    }
  }
  // The character check keeps out inf and nan, which from_chars would otherwise parse.
  if (t.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

double ParseDecimal(std::string_view text, char separator) {
  if (auto v = TryParseDecimal(text, separator)) return *v;
  throw ConversionError(Quoted(text) + " не является допустимым числом с плавающей точкой");
}

std::string FormatDecimal(double value, char separator) {
  // to_chars ignores the C locale, which a toolkit may have switched to ",".
  char buf[64];
  // Uses 15 significant digits in general format: 0.1 prints as 0.1 and 1e20 as 1e+20.
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
  std::string out(buf, end);
  for (char& c : out) {
    if (c == '.') c = separator;
  }
  return out;
}

char LocaleDecimalSeparator() {
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) {
      name = value;
      break;
    }
  }
  // Without a regional setting the program keeps the Russian ",".
  const std::string locale = name ? name : "";
  // C, POSIX and C.* locales are treated like no setting.
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
    return ',';
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  char separator = ',';
  // The process-wide LC_NUMERIC is switched briefly to query the named locale, then restored to
  // the saved name. A locale that cannot be set, or whose point is neither '.' nor ',', gives ','.
  if (std::setlocale(LC_NUMERIC, locale.c_str())) {
    const char* point = std::localeconv()->decimal_point;
    if (point && (*point == '.' || *point == ',')) separator = *point;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  return separator;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace trelvo
