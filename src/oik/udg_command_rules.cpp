/*
 * Keeps the UDG dialog's begin and end fields in order and checks a command before it runs. The
 * change handlers compare dates by DateOnly and times as "hh:mm" texts, pulling the other field
 * along. RangeBegin and RangeEnd join a date with a time, and CheckUdgCommand tests its rules on
 * those in seconds.
 */
#include "oik/udg_command_rules.h"

#include "core/errors.h"

namespace trelvo {
namespace {

constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kLongestRange = 3 * 3600;

// Both texts are "hh:mm", so comparing the texts compares the times, even
// for digits that make no valid time.
bool BeginTimeLater(const UdgRangeFields& f) { return f.begin_time > f.end_time; }

DateTime Combine(const DateTime& date, const std::string& time_text) {
  const DateTime time = ParseTime(time_text);
  // Seconds are set to 0, so the range bounds are whole minutes.
  return {date.year, date.month, date.day, time.hour, time.minute, 0};
}

}  // namespace

void BeginDateChanged(UdgRangeFields& f) {
  // Dates are settled first, so the time check sees the final dates. A begin of 10.05 against an
  // end of 09.05 moves the end to 10.05, and then a begin time of 14:00 pulls an end time of 09:00
  // to 14:00.
  if (f.begin_date.DateOnly() > f.end_date.DateOnly()) f.end_date = f.begin_date;
  if (f.begin_date.DateOnly() == f.end_date.DateOnly() && BeginTimeLater(f))
    f.end_time = f.begin_time;
}

void EndDateChanged(UdgRangeFields& f) {
  // This mirrors BeginDateChanged, except that here the begin fields give way to the end fields.
  if (f.begin_date.DateOnly() > f.end_date.DateOnly()) f.begin_date = f.end_date;
  if (f.begin_date.DateOnly() == f.end_date.DateOnly() && BeginTimeLater(f))
    f.begin_time = f.end_time;
}

void TimeFieldLeft(UdgRangeFields& f) {
  if (f.begin_date.DateOnly() == f.end_date.DateOnly() && BeginTimeLater(f))
    f.end_time = f.begin_time;
}

DateTime RangeBegin(const UdgRangeFields& f) { return Combine(f.begin_date, f.begin_time); }
DateTime RangeEnd(const UdgRangeFields& f) { return Combine(f.end_date, f.end_time); }

std::optional<std::string> CheckUdgCommand(const UdgRangeFields& fields,
                                           const std::string& operator_name, const DateTime& now,
                                           const std::optional<DateTime>& latest_begin) {
  const int64_t b = RangeBegin(fields).ToSeconds();
  const int64_t e = RangeEnd(fields).ToSeconds();
  const int64_t n = now.ToSeconds();
  for (int64_t t : {b, e}) {
    // Each end must lie within 86400 seconds of now; a bound exactly one day away still passes.
    if (t > n + kDaySeconds || t < n - kDaySeconds)
      return "Диапазон превышает ограничения (+/- 1 сутки)!";
  }
  // Exactly three hours (10800 seconds) passes.
  if (e - b > kLongestRange) return "Диапазон не может быть больше трех часов!";
  // A begin equal to the latest begin is refused as well, not only an earlier one.
  if (latest_begin && b <= latest_begin->ToSeconds())
    return "Существует команда с более поздним временем диапазона!";
  // The name is checked last, so any range message is shown first.
  if (TrimBlanks(operator_name).empty()) return "Не заполнено поле \"ФИО\"!";
  return std::nullopt;
}

std::string FormatTimeField(const DateTime& time) {
  std::string text = "00:00";
  // Each digit is written into the template, so 9:05 gives "09:05".
  text[0] = static_cast<char>('0' + time.hour / 10);
  text[1] = static_cast<char>('0' + time.hour % 10);
  text[3] = static_cast<char>('0' + time.minute / 10);
  text[4] = static_cast<char>('0' + time.minute % 10);
  return text;
}

}  // namespace trelvo
