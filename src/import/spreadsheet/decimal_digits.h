#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

namespace trelvo {

// The decimal digits of numbers as spreadsheet programs show them: rounded to
// 15 significant digits first, then half away from zero to the places shown.

inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A positive number of ordinary size (10^-5 up to 10^15) that a decimal of
// at most 15 significant digits reads back as exactly, as that decimal:
// n × 10^-places with n of 15 digits. False for any other number.
bool ShortDecimal(double a, uint64_t& n, int& places);

// |value| (positive) rounded as RoundDigits does to the given places, as a
// whole number of units of the last place, the quick way: for results below
// 10^13, and for the numbers ShortDecimal takes with results below 10^19.
// False otherwise.
bool RoundToUnits(double a, int decimals, uint64_t& units);

// 10^0 up to 10^19, all the powers of ten in 64 bits.
inline constexpr auto kWholePowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The number of decimal digits of n (none for 0).
inline int DigitCount(uint64_t n) {
  // log10(2) ≈ 1233 / 4096 gives the count or one less.
  const int guess = (std::bit_width(n) * 1233) >> 12;
  return guess + (n >= kWholePowersOfTen[guess] ? 1 : 0);
}

// The 8 digits of a number below 10^8, zeros in front, as the bytes of a
// word, the first digit in the lowest byte, so that storing the word writes
// them in order. Worked out in the word's lanes by multiplying, with no
// division and no branch: most cells of a sheet pass here. Two halves of four
// digits go to 32-bit lanes, then pairs to 16-bit lanes, then digits to
// bytes; x × 10486 >> 20 is x / 100 below 10^4, x × 103 >> 10 is x / 10 below 100.
inline uint64_t EightDigitBytes(uint32_t x) {
  static_assert(std::endian::native == std::endian::little);
  const uint64_t halves = (x / 10000) | (uint64_t{x % 10000} << 32);
  const uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
  const uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  return (tens | ((pairs - tens * 10) << 8)) | 0x3030303030303030ull;
}

// The same for the 16 digits of a number below 10^16, in a 128-bit word.
inline unsigned __int128 SixteenDigitBytes(uint64_t n) {
  return EightDigitBytes(static_cast<uint32_t>(n / 100000000)) |
         (static_cast<unsigned __int128>(EightDigitBytes(static_cast<uint32_t>(n % 100000000)))
          << 64);
}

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
