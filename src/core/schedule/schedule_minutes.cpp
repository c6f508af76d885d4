/*
 * Turns grid cell text into float32 points and expands a day's half-hour points into a per-minute
 * curve. ColumnPoints reads one column into DayPoints. FillDayMinutes places each point at its
 * minute and calls ForEachRampMinute to fill the straight line to the next filled row, with each
 * value taken from RampValue.
 */
#include "core/schedule/schedule_minutes.h"

#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/text_forms.h"

namespace trelvo {

float ScheduleCellValue(const std::string& text, char separator) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  const double value = ParseDecimal(text, separator);
  // The second test catches a double that is below the float limit but rounds up to it, or to
  // infinity, when narrowed.
  if (std::fabs(value) >= kLargest || std::fabs(static_cast<float>(value)) >= kLargest)
    throw ConversionError("\"" + text + "\" вне диапазона допустимых значений");
  return static_cast<float>(value);
}

float RampValue(float from, float to, int steps, int j) {
  // For example, from 10 to 40 over 30 steps, j = 1 gives 10 + 30 / 30 · 1 = 11.
  return static_cast<float>(from + (double{to} - from) / steps * j);
}

void ForEachRampMinute(int row, float value,
                       const std::function<std::optional<float>(int row)>& value_of,
                       const std::function<void(int minute, float value)>& put) {
  constexpr int kLastRow = DaySchedule::kEndOfDayRow;
  if (row >= kLastRow) return;  // 24:00 ends the day
  int steps = 0;
  std::optional<float> to = value_of(row + 1);
  if (to) {
    steps = 30;
  } else if (row + 2 <= kLastRow && (to = value_of(row + 2))) {
    steps = 60;
  } else {
    return;
  }
  const int start = RowMinute(row);
  // Fills minutes start+1 … start+steps−1 and leaves the end point to its own row. For example,
  // row 1 to a filled row 2 gives minutes 1…29.
  for (int j = 1; j < steps; ++j) put(start + j, RampValue(value, *to, steps, j));
}

DayMinutes FillDayMinutes(const DayPoints& points) {
  DayMinutes minutes;
  const auto value_of = [&points](int row) { return points[row]; };
  const auto put = [&minutes](int minute, float value) { minutes[minute] = value; };
  for (int row = 1; row <= DaySchedule::kEndOfDayRow; ++row) {
    if (!points[row]) continue;
    minutes[RowMinute(row)] = *points[row];
    ForEachRampMinute(row, *points[row], value_of, put);
  }
  return minutes;
}

DayPoints ColumnPoints(const DaySchedule& day, int column, char separator) {
  DayPoints points;
  for (int row = 1; row <= DaySchedule::kEndOfDayRow; ++row) {
    const std::string& text = day.Cell(column, row);
    if (text.empty()) continue;
    try {
      // Text that is not a number or is out of range is skipped, so its row stays empty.
      points[row] = ScheduleCellValue(text, separator);
    } catch (const ConversionError&) {
    }
  }
  return points;
}

}  // namespace trelvo
