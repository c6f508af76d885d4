#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trelvo {

// A calendar date and a local wall-clock time; no time zone is ever applied.
struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;

  auto operator<=>(const DateTime&) const = default;

  // Seconds since 01.01.1970 00:00 of the same wall clock (negative before it).
  int64_t ToSeconds() const;
  static DateTime FromSeconds(int64_t seconds);
  // The same wall-clock time the given number of days later (or earlier).
  DateTime AddDays(int days) const;
  DateTime DateOnly() const { return {year, month, day, 0, 0, 0}; }
  // Whole days from this date to the other one (time of day ignored).
  int DaysUntil(const DateTime& other) const;
};

// The earliest date-time, the default of a date-time setting that was never written.
constexpr DateTime kZeroDateTime{};

// "dd.mm.yyyy"
std::string FormatDate(const DateTime& date);
// "h:mm:ss", hours without a leading zero
std::string FormatTime(const DateTime& time);
// The date text, then a blank and the time unless the time is exactly midnight.
std::string FormatDateTime(const DateTime& value);
// "h:mm", as the time labels of a day schedule show a half-hour point
std::string FormatHourMinute(int hour, int minute);
// "[dd.mm hh:nn] ", the stamp of a log line
std::string FormatLogStamp(const DateTime& value);
// The same 14 bytes written at out.
inline constexpr size_t kLogStampSize = 14;
void WriteLogStamp(const DateTime& value, char* out);

// The parsers throw ConversionError with a Russian message that names the text.
// Dates: d.m.yyyy (one or two digits for day and month, two or four for the year).
DateTime ParseDate(std::string_view text);
// Times: h:mm or h:mm:ss.
DateTime ParseTime(std::string_view text);
// A date, optionally followed by a blank and a time.
DateTime ParseDateTime(std::string_view text);
std::optional<DateTime> TryParseDate(std::string_view text);

// Decimal integer with optional sign, or hexadecimal with "0x" or "$".
int64_t ParseInteger(std::string_view text);
std::optional<int64_t> TryParseInteger(std::string_view text);
// Integer (non-zero is true) or the words "True"/"False" in any case.
bool ParseTextBoolean(std::string_view text);
// A decimal number whose separator is the given character ("." is taken as well
// only when it is that separator).
double ParseDecimal(std::string_view text, char separator);
std::optional<double> TryParseDecimal(std::string_view text, char separator);
// Shortest text of the value with up to 15 significant digits and the given separator.
std::string FormatDecimal(double value, char separator);
// The decimal separator of the user's regional setting (LC_ALL, LC_NUMERIC,
// LANG); "," when none is set or the locale is the plain C one.
char LocaleDecimalSeparator();

std::string_view TrimBlanks(std::string_view text);
// The text in double quotes, as messages name files, objects and values.
std::string Quoted(std::string_view text);

}  // namespace trelvo
