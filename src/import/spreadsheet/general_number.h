#pragma once

#include <cstddef>
#include <string>

namespace trelvo {

// Appends n with at least `width` digits.
void AppendPadded(std::string& out, long long n, int width);

// "General" the quick way, for the numbers most cells hold (zero, whole
// numbers below 10^16, numbers of 10^-5 up to 10^15 that 15 digits give
// exactly), written into `out` (room for 64 bytes); the length, or 0 for a
// number that needs GeneralNumber.
size_t QuickGeneralNumber(double v, char sep, char* out);

// "General": 15 significant digits, whole numbers below 10^16 in full, an
// exponent only for magnitudes of 10^16 and more or below 10^-9.
std::string GeneralNumber(double v, char sep);

}  // namespace trelvo
