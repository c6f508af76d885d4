#pragma once

#include <cstdint>
#include <string>

namespace trelvo {

// The decimal digits of numbers as spreadsheet programs show them: rounded to
// 15 significant digits first, then half away from zero to the places shown.

inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// |value| in decimal: its first 15 significant digits and where the point
// stands (value = 0.digits × 10^point).
struct Decimal15 {
  char digits[15];
  int point = 0;
};

// The digits of a positive finite number rounded to 15 significant digits,
// zeros added up to 15.
Decimal15 ToDecimal15(double a);

// |value| (positive and finite) rounded half away from zero to the given
// places: its significant digits, without the zeros that follow them, and
// where the point stands (value = 0.digits × 10^point). No digits for a value
// that rounds to zero.
struct RoundedDigits {
  char digits[16];
  int count = 0;
  int point = 0;
  // The digit at a place counted from the first significant one; zeros
  // before and after.
  char At(int index) const { return index >= 0 && index < count ? digits[index] : '0'; }
};
RoundedDigits RoundDigits(double a, int decimals);

// |value| rounded half away from zero to the given places: the integer digits
// without leading zeros ("" for none) and exactly `decimals` fraction digits.
void RoundFixed(double a, int decimals, std::string& integer, std::string& fraction);

}  // namespace trelvo
