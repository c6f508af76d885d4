#pragma once

// The layout 12355 text is read by hand: it is a fixed plain-text layout of
// its own ("//12355:", a date, then "(code)values" groups) that no library reads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_forms.h"

namespace trelvo {

// One "(code)values" group; the values are the 48 half-hour points 00:30 … 24:00,
// empty where the list is short.
struct Layout12355Group {
  std::string code;
  std::string value_list;  // as written, before it is cut at ":"
};

struct Layout12355Text {
  // The schedule day, when the date field is a whole number DDMMYY that names a calendar date.
  std::optional<DateTime> date;
  std::vector<Layout12355Group> groups;  // in the order of the text

  // The values of the last group with exactly this code (letter case included);
  // nothing when there is no such group or its value list is empty.
  std::optional<std::vector<std::string>> Series(const std::string& code) const;
};

inline constexpr std::string_view kLayout12355Prefix = "//12355:";
inline constexpr int kLayout12355Points = 48;

// Reads a text: nothing when it lacks the prefix. Line breaks and blanks are
// ignored everywhere, also inside numbers and codes; the last two characters of
// the text never belong to the data.
std::optional<Layout12355Text> ParseLayout12355(std::string_view text);

// A value list cut at every ":": the text before the first ":" is dropped, the
// next 48 fields are the points; missing fields are empty.
std::vector<std::string> Layout12355Values(std::string_view value_list);

}  // namespace trelvo
