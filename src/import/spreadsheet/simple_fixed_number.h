#pragma once

#include <cstddef>
#include <string>

namespace trelvo {

// The fixed formats schedules use most ("0", "0.00", "#,##0.00", "0%"):
// digit places, grouping, decimals of "0" and percent signs at the end, with
// nothing else in the section. Shown without walking the tokens.
struct SimpleFixed {
  int integer_zeros = 0;
  int decimals = 0;
  int percent = 0;
  bool point = false;
  bool grouping = false;
};

// What the token walk gives for such a section, with the sign in front when
// the number is negative and shows a digit other than zero, the quick way for
// numbers of ordinary size (see RoundToUnits), written into `out`
// (NumberFormat::kQuickRoom bytes); the length, or 0 for a number that needs
// ShowSimpleFixed.
size_t QuickSimpleFixed(double value, const SimpleFixed& f, char separator, bool sign, char* out);

// The same text for any number.
std::string ShowSimpleFixed(double value, const SimpleFixed& f, char separator, bool sign);

}  // namespace trelvo
