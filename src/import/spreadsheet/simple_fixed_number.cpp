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

namespace {

// The number the format shows: its magnitude, times 100 for each percent sign.
double Scaled(double value, const SimpleFixed& f) {
  double a = std::fabs(value);
  for (int k = 0; k < f.percent; ++k) a *= 100;
  return a;
}

// The whole part: `width` digits, grouped by threes when the format asks.
char* WriteWholePart(const char* digits, int width, bool grouping, char* p) {
  static_assert(kGroupSeparator.size() == 2);
  for (int i = 0; i < width; ++i) {
    if (grouping && i > 0 && (width - i) % 3 == 0) {
      std::memcpy(p, kGroupSeparator.data(), 2);
      p += 2;
    }
    *p++ = digits[i];
  }
  return p;
}

}  // namespace

size_t QuickSimpleFixed(double value, const SimpleFixed& f, char separator, bool sign, char* out) {
  const double a = Scaled(value, f);
  uint64_t units = 0;
  if (f.integer_zeros > 20 || f.decimals > 19 || f.percent > 4 || !(a > 0) ||
      !RoundToUnits(a, f.decimals, units) || units >= kWholePowersOfTen[16])
    return 0;
  const int whole_digits = units == 0 ? 0 : std::max(DigitCount(units) - f.decimals, 0);
  const int width = std::max(whole_digits, f.integer_zeros);
  const int shown_digits = width + f.decimals;
  if (shown_digits > 16) return 0;
  char* p = out;
  if (sign && value < 0 && units != 0) *p++ = '-';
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
  } else {
    // Up to 16 digits, zeros in front, grouped one by one.
    char digits[16];
    const unsigned __int128 word = SixteenDigitBytes(units);
    std::memcpy(digits, &word, 16);
    p = WriteWholePart(digits + 16 - shown_digits, width, f.grouping, p);
    if (f.point) {
      *p++ = separator;
      p = std::copy(digits + 16 - f.decimals, digits + 16, p);
    }
  }
  std::memset(p, '%', 4);
  return p + f.percent - out;
}

std::string ShowSimpleFixed(double value, const SimpleFixed& f, char separator, bool sign) {
  char quick[NumberFormat::kQuickRoom];
  if (const size_t length = QuickSimpleFixed(value, f, separator, sign, quick))
    return std::string(quick, length);
  const double a = Scaled(value, f);
  RoundedDigits r;
  if (a > 0 && std::isfinite(a)) r = RoundDigits(a, f.decimals);
  const int integer_digits = r.count > 0 ? std::max(r.point, 0) : 0;
  const int width = std::max(integer_digits, f.integer_zeros);
  std::string whole(width, '0');
  for (int i = 0; i < width; ++i) whole[i] = r.At(i - (width - integer_digits));
  // The sign, the grouped whole part (3 bytes a digit at most), the decimals
  // and the percent signs.
  std::string text(1 + 3 * static_cast<size_t>(width) + 1 + f.decimals + f.percent, '\0');
  char* const start = text.data();
  char* p = start;
  if (sign && value < 0 && r.count > 0) *p++ = '-';
  p = WriteWholePart(whole.data(), width, f.grouping, p);
  if (f.point) {
    *p++ = separator;
    for (int i = 0; i < f.decimals; ++i) *p++ = r.At(r.point + i);
  }
  p = std::fill_n(p, f.percent, '%');
  text.resize(p - start);
  return text;
}

}  // namespace trelvo
