#include "import/spreadsheet/decimal_digits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace trelvo {

// A number of ordinary size that some decimal of at most 15 significant
// digits reads back as exactly: that decimal, as n × 10^-places with n of 15
// digits. The number scaled to 15 digits and rounded gives the candidate (the
// scaling is off by far less than a half for such a number); n / 10^places
// is correctly rounded (both are exact doubles), so a match is certain. Such
// a decimal is the rounding of the number to 15 digits: a double lies far
// closer to it than half a unit of the 15th digit.
bool ShortDecimal(double a, uint64_t& n, int& places) {
  if (!(a >= 1e-5 && a < 1e15)) return false;
  // Digits before the point, or minus the zeros right after it for a < 1.
  int leading = 0;
  while (leading < 15 && a >= kPowersOfTen[leading]) ++leading;
  if (leading == 0)
    while (a * kPowersOfTen[1 - leading] < 1) --leading;
  places = 15 - leading;
  // Adding and taking away 2^52 rounds a number below 2^52 to a whole one.
  constexpr double kTwoTo52 = 4503599627370496.0;
  const double scaled = (a * kPowersOfTen[places] + kTwoTo52) - kTwoTo52;
  n = static_cast<uint64_t>(scaled);
  return n >= 100000000000000u && n <= 999999999999999u && scaled / kPowersOfTen[places] == a;
}

bool RoundToUnits(double a, int decimals, uint64_t& units) {
  if (decimals < 0 || decimals > 22) return false;
  // Most numbers: a × 10^decimals, rounded half up. The number's 15-digit
  // decimal, which is what gets rounded, lies within 5·10^-15 of it (relative),
  // and the product within 1.2·10^-16 of its exact value; so unless the
  // product's fraction is that close to a half, both round alike.
  const double scaled = a * kPowersOfTen[decimals];
  if (scaled < 1e13) {
    const uint64_t whole = static_cast<uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);  // exact
    if (std::fabs(fraction - 0.5) > scaled * 1e-14) {
      units = whole + (fraction > 0.5 ? 1 : 0);
      return true;
    }
  }
  // Near a half, or big: the decimal itself.
  uint64_t n = 0;
  int places = 0;
  if (!ShortDecimal(a, n, places)) return false;
  const int cut = places - decimals;  // digits of n below the last place kept
  if (cut <= 0) {
    // n × 10^-cut stays below 10^19, within 64 bits.
    if (cut < -4) return false;
    units = n * kWholePowersOfTen[-cut];
  } else if (cut > 15) {
    units = 0;  // n is below 10^15, so below half a unit
  } else {
    const uint64_t unit = kWholePowersOfTen[cut];
    units = n / unit + (n % unit >= unit / 2 ? 1 : 0);
  }
  return true;
}

Decimal15 ToDecimal15(double a) {
  Decimal15 d;
  uint64_t n = 0;
  int places = 0;
  if (ShortDecimal(a, n, places)) {
    const unsigned __int128 digits = SixteenDigitBytes(n) >> 8;  // n has 15 digits
    std::memcpy(d.digits, &digits, 15);
    d.point = 15 - places;
    return d;
  }
  char buf[48];
  const char* end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14).ptr;
  d.digits[0] = buf[0];
  std::copy(buf + 2, buf + 16, d.digits + 1);
  int exponent = 0;
  std::from_chars(buf + (buf[17] == '+' ? 18 : 17), end, exponent);
  d.point = exponent + 1;
  return d;
}

RoundedDigits RoundDigits(double a, int decimals) {
  RoundedDigits r;
  const Decimal15 d = ToDecimal15(a);
  const int keep = d.point + decimals;
  if (keep < 0) return r;
  r.count = std::min(keep, 15);
  r.point = d.point;
  std::copy(d.digits, d.digits + r.count, r.digits);
  if (keep < 15 && d.digits[keep] >= '5') {
    // One unit more in the last place; a carry out of the first digit moves the point.
    int i = r.count - 1;
    while (i >= 0 && r.digits[i] == '9') r.digits[i--] = '0';
    if (i >= 0) {
      ++r.digits[i];
    } else {
      std::copy_backward(r.digits, r.digits + r.count, r.digits + r.count + 1);
      r.digits[0] = '1';
      ++r.count;
      ++r.point;
    }
  }
  while (r.count > 0 && r.digits[r.count - 1] == '0') --r.count;
  return r;
}

void RoundFixed(double a, int decimals, std::string& integer, std::string& fraction) {
  integer.clear();
  fraction.assign(decimals, '0');
  if (!(a > 0) || !std::isfinite(a)) return;
  const RoundedDigits r = RoundDigits(a, decimals);
  if (r.count == 0) return;
  for (int i = 0; i < r.point; ++i) integer += r.At(i);
  for (int i = 0; i < decimals; ++i) fraction[i] = r.At(r.point + i);
}

}  // namespace trelvo
