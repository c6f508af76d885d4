#include "import/spreadsheet/displayed_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "import/spreadsheet/decimal_digits.h"
#include "import/spreadsheet/number_format.h"

namespace trelvo {

namespace {

// Any displayed number: grouping blanks, an exponent and long digit runs.
bool ReadDisplayedNumberInFull(std::string_view text, char decimal_separator, double& value) {
  std::string plain;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      digits = true;
    } else if (c == decimal_separator && !point) {
      plain += '.';
      point = true;
    } else if (digits && !point && (c == ' ' || text.substr(i, 2) == kGroupSeparator)) {
      i += c == ' ' ? 0 : 1;  // grouping blanks between digits
      // A group is three digits.
      for (size_t k = i + 1; k < i + 5; ++k) {
        const bool digit = k < text.size() && text[k] >= '0' && text[k] <= '9';
        if (digit != (k < i + 4)) return false;
      }
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') plain += '-';
      ++i;
    }
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') plain += text[i++];
    if (i == start) return false;
  }
  if (i != text.size()) return false;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  return error == std::errc() && end == plain.data() + plain.size() && std::isfinite(value);
}

}  // namespace

bool ReadPlainDecimal(std::string_view text, char decimal_separator, double& value) {
  // A whole number up to 2^53 is exact in a double, and so is a power of ten
  // up to 10^22, so one division gives the correctly rounded number. One
  // pass over the characters: the digits, and where the separator stood.
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  if (end - p > 20) return false;  // more than 19 digits and the separator
  const char* const first = p;
  const char* point = nullptr;
  uint64_t mantissa = 0;
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit < 10) {
      mantissa = mantissa * 10 + digit;
    } else if (*p == decimal_separator && point == nullptr) {
      point = p;
    } else {
      return false;
    }
  }
  const int places = point != nullptr ? static_cast<int>(end - point - 1) : 0;
  const int digits = static_cast<int>(end - first) - (point != nullptr ? 1 : 0);
  if (digits == 0 || digits > 19 || mantissa > (uint64_t{1} << 53)) return false;
  value = static_cast<double>(mantissa) / kPowersOfTen[places];
  if (negative) value = -value;
  return true;
}

bool ReadDisplayedNumber(std::string_view text, char decimal_separator, double& value) {
  return ReadPlainDecimal(text, decimal_separator, value) ||
         ReadDisplayedNumberInFull(text, decimal_separator, value);
}

}  // namespace trelvo
