// The "General" format's text of a number, as a spreadsheet program with
// Russian regional settings shows it.
#include "import/spreadsheet/general_number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "import/spreadsheet/decimal_digits.h"

namespace trelvo {

void AppendPadded(std::string& out, long long n, int width) {
  char buf[24];
  const char* end = std::to_chars(buf, buf + sizeof buf, n < 0 ? -n : n).ptr;
  if (n < 0) out += '-';
  const int count = static_cast<int>(end - buf);
  if (count < width) out.append(width - count, '0');
  out.append(buf, static_cast<size_t>(count));
}

size_t QuickGeneralNumber(double v, char sep, char* out) {
  if (v == 0) {
    *out = '0';
    return 1;
  }
  char* p = out;
  if (v < 0) *p++ = '-';
  const double a = std::fabs(v);
  if (a < 1e16 && a == std::floor(a))
    return std::to_chars(p, out + 64, static_cast<uint64_t>(a)).ptr - out;
  uint64_t n = 0;
  int places = 0;
  if (!ShortDecimal(a, n, places)) return 0;
  // No exponent in this range. The digits are put in place as whole words
  // (see SixteenDigitBytes): the fraction after the separator is the same
  // word moved along.
  const unsigned __int128 digits = SixteenDigitBytes(n) >> 8;  // 15 digits, then a zero byte
  // The zeros at the end: the high zero bytes of the digits less '0', where
  // the 16th byte counts for one. n's first digit is not a zero.
  constexpr unsigned __int128 kZeros =
      (static_cast<unsigned __int128>(0x30303030303030ull) << 64) | 0x3030303030303030ull;
  const unsigned __int128 less = digits ^ kZeros;
  const uint64_t high = static_cast<uint64_t>(less >> 64), low = static_cast<uint64_t>(less);
  const int zeros = (high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low)) / 8 - 1;
  const int count = 15 - zeros;  // significant digits
  if (places >= 15) {
    // Below 1: "0," and zeros before the digits.
    *p++ = '0';
    *p++ = sep;
    std::memset(p, '0', 8);
    p += places - 15;
    std::memcpy(p, &digits, 16);
    p += count;
  } else {
    const int whole = 15 - places;
    std::memcpy(p, &digits, 16);
    if (count > whole) {
      p[whole] = sep;
      const unsigned __int128 fraction = digits >> (8 * whole);
      std::memcpy(p + whole + 1, &fraction, 16);
      p += count + 1;
    } else {
      p += whole;
    }
  }
  return p - out;
}

std::string GeneralNumber(double v, char sep) {
  char buf[64];
  if (const size_t length = QuickGeneralNumber(v, sep, buf)) return std::string(buf, length);
  if (!std::isfinite(v)) return "0";
  char* p = buf;
  if (v < 0) *p++ = '-';
  const double a = std::fabs(v);
  const Decimal15 d = ToDecimal15(a);
  int count = 15;
  while (count > 1 && d.digits[count - 1] == '0') --count;
  const char* digits = d.digits;
  const int exponent = d.point - 1;
  if (exponent >= 16 || exponent < -9) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = sep;
      p = std::copy(digits + 1, digits + count, p);
    }
    *p++ = 'E';
    *p++ = exponent < 0 ? '-' : '+';
    std::string out(buf, p);
    AppendPadded(out, std::abs(exponent), exponent < 0 ? 2 : 3);
    return out;
  }
  if (d.point <= 0) {
    *p++ = '0';
    *p++ = sep;
    p = std::fill_n(p, -d.point, '0');
    p = std::copy(digits, digits + count, p);
  } else if (count <= d.point) {
    p = std::copy(digits, digits + count, p);
    p = std::fill_n(p, d.point - count, '0');
  } else {
    p = std::copy(digits, digits + d.point, p);
    *p++ = sep;
    p = std::copy(digits + d.point, digits + count, p);
  }
  return std::string(buf, p);
}

}  // namespace trelvo
