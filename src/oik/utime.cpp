/*
 * Converts between DateTime and the unsigned 32-bit Utime count of seconds, writes a Utime as the
 * OIK's time text and parses text back. Any value outside the Utime range becomes nothing.
 */
#include "oik/utime.h"

#include <limits>

#include "core/errors.h"

namespace trelvo {

std::optional<Utime> ToUtime(const DateTime& value) {
  const int64_t seconds = value.ToSeconds();
  // The check is done in int64_t, so a date before 1970 or past the 32-bit end is refused instead
  // of wrapping.
  if (seconds < 0 || seconds > std::numeric_limits<Utime>::max()) return std::nullopt;
  return static_cast<Utime>(seconds);
}

DateTime FromUtime(Utime value) { return DateTime::FromSeconds(value); }

std::string FormatUtime(Utime value) {
  // Written digit by digit: this text is made for every value a transfer puts.
  const DateTime t = FromUtime(value);
  std::string out = "00.00.0000 ";
  auto two = [&out](size_t at, int n) {
    out[at] = static_cast<char>('0' + n / 10);
    out[at + 1] = static_cast<char>('0' + n % 10);
  };
  two(0, t.day);
  two(3, t.month);
  two(6, t.year / 100);
  two(8, t.year % 100);
  // Only the hour has no leading zero, so 9:05:00 on 15.03.2007 gives "15.03.2007 9:05:00".
  if (t.hour >= 10) out += static_cast<char>('0' + t.hour / 10);
  out += static_cast<char>('0' + t.hour % 10);
  out += ':';
  out += static_cast<char>('0' + t.minute / 10);
  out += static_cast<char>('0' + t.minute % 10);
  out += ':';
  out += static_cast<char>('0' + t.second / 10);
  out += static_cast<char>('0' + t.second % 10);
  return out;
}

std::optional<Utime> ParseUtime(std::string_view text) {
  try {
    return ToUtime(ParseDateTime(text));
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

}  // namespace trelvo
