#pragma once

#include <string>
#include <string_view>

namespace trelvo {

// The reversible encoding of the passwords kept in the settings file: each
// Windows-1251 byte becomes its value + 17 in decimal, blank-separated, and the
// whole text is reversed ("abc" is stored as "611 511 411").
std::string ScramblePassword(std::string_view password);
// Throws ConversionError when a number in the text is not an integer.
std::string UnscramblePassword(std::string_view stored);

}  // namespace trelvo
