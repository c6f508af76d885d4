/*
 * Converts TIT addresses between "a1:a2:a3" text and three 16-bit numbers. Field cuts out each
 * part, and AddressNumber range-checks it before narrowing.
 */
#include "oik/tit_address.h"

#include "core/errors.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

// Field n (from 1) of the text cut at every ":", empty when there are fewer.
std::string_view Field(std::string_view text, int n) {
  size_t start = 0;
  // Each pass skips one colon. For "5:12:7" and n of 3, start moves to 2, then to 5, and the field
  // is "7".
  for (int i = 1; i < n; ++i) {
    const size_t colon = text.find(':', start);
    if (colon == std::string_view::npos) return {};
    start = colon + 1;
  }
  // The field ends at the next colon, so text after the third field is ignored: "1:2:3:4" gives
  // 1:2:3.
  const size_t end = text.find(':', start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

uint16_t AddressNumber(std::string_view field) {
  const int64_t value = ParseInteger(field);
  // The check runs on the 64-bit value, so 70000 is refused instead of wrapping to 4464.
  if (value < 0 || value > 0xFFFF)
    throw ConversionError("\"" + std::string(field) + "\" вне диапазона номеров ТИТ 0…65535");
  return static_cast<uint16_t>(value);
}

}  // namespace

TitAddress ParseTitAddress(std::string_view text) {
  return {AddressNumber(Field(text, 1)), AddressNumber(Field(text, 2)),
          AddressNumber(Field(text, 3))};
}

std::string FormatTitAddress(const TitAddress& address) {
  return std::to_string(address.a1) + ":" + std::to_string(address.a2) + ":" +
         std::to_string(address.a3);
}

}  // namespace trelvo
