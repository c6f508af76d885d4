#pragma once

#include <ostream>

// Typing into a schedule cell right after a click on it, as a dispatcher does:
// the cell clicked is the current one or another, empty or holding a value.
// Shared by the offscreen test and the one with real X11 key events.
namespace trelvo::testing {

struct TypingCase {
  const char* name;
  bool clicked_cell_is_current;
  const char* value_before;
  int gap_ms;  // between two keys
};

inline void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

// The cell typed into: row 0:00 of the first series, current at start-up.
inline constexpr int kTypedRow = 1;
inline constexpr int kTypedColumn = 1;

inline constexpr TypingCase kTypingCases[] = {
    {"CurrentEmptyAtOnce", true, "", 0},        {"CurrentEmpty", true, "", 100},
    {"CurrentHoldingAValue", true, "7,5", 100}, {"OtherEmpty", false, "", 100},
    {"OtherHoldingAValue", false, "7,5", 0},
};

}  // namespace trelvo::testing
