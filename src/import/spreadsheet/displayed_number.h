#pragma once

#include <string_view>

namespace trelvo {

// The number a displayed text stands for, read the way it is shown: an
// optional sign, digits that may be grouped by blanks or no-break spaces,
// the decimal separator and an exponent. False when the text is not one.
bool ReadDisplayedNumber(std::string_view text, char decimal_separator, double& value);

// A plain decimal ("-12,375"): an optional sign, digits and at most one
// separator, digits that make a whole number up to 2^53 and at most 22 of
// them after the separator; the quick case of the above.
// False for anything else, which the caller then reads the general way.
bool ReadPlainDecimal(std::string_view text, char decimal_separator, double& value);

}  // namespace trelvo
