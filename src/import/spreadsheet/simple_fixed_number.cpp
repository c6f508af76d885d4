// The plain fixed formats ("0", "0.00", "#,##0.00", "0%") shown without
// walking a format code's tokens.
#include "import/spreadsheet/simple_fixed_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "import/spreadsheet/decimal_digits.h"
#include "import/spreadsheet/number_format.h"

namespace trelvo {

size_t QuickSimpleFixed(double value, const SimpleFixed& f, char separator, bool sign, char* out) {
  double a = std::fabs(value);
  for (int k = 0; k < f.percent; ++k) a *= 100;
  uint64_t units = 0;
  if (f.integer_zeros > 20 || f.decimals > 19 || f.percent > 4 || !(a > 0) ||
      !RoundToUnits(a, f.decimals, units))
    return 0;
  const int whole_digits = units == 0 ? 0 : std::max(DigitCount(units) - f.decimals, 0);
  const int width = std::max(whole_digits, f.integer_zeros);
  char* p = out;
  if (sign && value < 0 && units != 0) *p++ = '-';
  const int shown_digits = width + f.decimals;
  if (units < 100000000 && shown_digits > 0 && shown_digits <= 8 && (!f.grouping || width <= 3)) {
    // Most cells: eight digits at most, nothing to group; the digits put in
    // place as whole words (see QuickGeneralNumber), the decimals after the
    // separator as the same word moved along.
    const uint64_t digits = EightDigitBytes(static_cast<uint32_t>(units));
    const uint64_t shown = digits >> (8 * (8 - shown_digits));
    std::memcpy(p, &shown, 8);
    p += width;
    if (f.point) {
      *p++ = separator;
      if (f.decimals > 0) {
        const uint64_t decimals = digits >> (8 * (8 - f.decimals));
        std::memcpy(p, &decimals, 8);
        p += f.decimals;
      }
    }
    std::memset(p, '%', 4);
    return p + f.percent - out;
  }
  // The whole part and the decimals, each written where it stands in the
  // text.
  const uint64_t unit = kWholePowersOfTen[f.decimals];
  const uint64_t whole = DivideByPowerOfTen(units, f.decimals), fraction = units - whole * unit;
  if (!f.grouping || width <= 3) {
    std::memset(p, '0', 20);
    if (whole != 0) WriteDigitsBackward(whole, p + width);
    p += width;
  } else {
    char digits[24];
    std::memset(digits, '0', sizeof digits);
    WriteDigitsBackward(whole, digits + sizeof digits);
    const char* digit = digits + sizeof digits - width;
    for (int i = 0; i < width; ++i) {
      if (i > 0 && (width - i) % 3 == 0) {
        static_assert(kGroupSeparator.size() == 2);
        std::memcpy(p, kGroupSeparator.data(), 2);
        p += 2;
      }
      *p++ = *digit++;
    }
  }
  if (f.point) {
    *p++ = separator;
    std::memset(p, '0', 24);
    if (fraction != 0) WriteDigitsBackward(fraction, p + f.decimals);
    p += f.decimals;
  }
  std::memset(p, '%', 4);
  p += f.percent;
  return p - out;
}

std::string ShowSimpleFixed(double value, const SimpleFixed& f, char separator, bool sign) {
  char quick[NumberFormat::kQuickRoom];
  if (const size_t length = QuickSimpleFixed(value, f, separator, sign, quick))
    return std::string(quick, length);
  double a = std::fabs(value);
  for (int k = 0; k < f.percent; ++k) a *= 100;
  RoundedDigits r;
  if (a > 0 && std::isfinite(a)) r = RoundDigits(a, f.decimals);
  const int integer_digits = r.count > 0 ? std::max(r.point, 0) : 0;
  const int width = std::max(integer_digits, f.integer_zeros);
  // Written into a buffer on the stack when it fits, the string made once.
  const size_t longest = static_cast<size_t>(width) * 3 + f.decimals + f.percent + 2;
  char stack[96];
  std::string heap(longest > sizeof stack ? longest : 0, '\0');
  char* const start = longest > sizeof stack ? heap.data() : stack;
  char* p = start;
  if (sign && value < 0 && r.count > 0) *p++ = '-';
  for (int i = 0; i < width; ++i) {
    if (f.grouping && i > 0 && (width - i) % 3 == 0)
      p = std::copy(kGroupSeparator.begin(), kGroupSeparator.end(), p);
    *p++ = r.At(i - (width - integer_digits));
  }
  if (f.point) {
    *p++ = separator;
    for (int i = 0; i < f.decimals; ++i) *p++ = r.At(r.point + i);
  }
  p = std::fill_n(p, f.percent, '%');
  return std::string(start, p);
}

}  // namespace trelvo
