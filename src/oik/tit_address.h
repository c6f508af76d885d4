#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace trelvo {

// The address of a TIT in the OIK: three unsigned 16-bit numbers, written "a1:a2:a3".
struct TitAddress {
  uint16_t a1 = 0;
  uint16_t a2 = 0;
  uint16_t a3 = 0;

  auto operator<=>(const TitAddress&) const = default;
};

// Reads "a1:a2:a3": the text is cut at every ":" and the first three fields are
// converted as integers (a missing field is empty). An empty or non-numeric
// field, or a number outside 0…65535, throws ConversionError naming the text;
// an out-of-range number is refused rather than cut to 16 bits, which would
// send values to another TIT.
TitAddress ParseTitAddress(std::string_view text);

std::string FormatTitAddress(const TitAddress& address);

}  // namespace trelvo
