#pragma once

// How a day's half-hour points become the minute curve the OIK holds: the one
// rule that the transfer to the OIK puts and the chart under a grid draws.
// Plain arithmetic, no OIK and no toolkit, so both sides share it exactly.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/schedule/day_schedule.h"

namespace trelvo {

// Minutes 0 … 1440 of a day; minute 1440 is the next day's 0:00 (row 49).
inline constexpr int kDayMinutes = 24 * 60;
using DayMinutes = std::array<std::optional<float>, kDayMinutes + 1>;
// The points of one series: index r is row r (1 … 49); index 0 is unused.
using DayPoints = std::array<std::optional<float>, DaySchedule::kEndOfDayRow + 1>;

// Minute of the day at which row r's point stands.
constexpr int RowMinute(int row) { return (row - 1) * 30; }

// A cell's text as the float32 value the OIK takes. Throws ConversionError for
// a text that is not a number and for a number too large for float32 (it would
// become the largest float, which the OIK reads as "no value").
float ScheduleCellValue(const std::string& text, char separator);

// Value j (1 … steps − 1) of the straight line from `from` to `to` over `steps`
// minutes, computed in double and stored as float32.
float RampValue(float from, float to, int steps, int j);

// The ramp that follows a filled row: 30 minutes to the next row when it is
// filled, 60 minutes across one empty row when the row after it is filled,
// nothing otherwise; row 49 starts none. value_of(r) is the value of row r,
// nullopt for an empty cell, and is asked only for the rows the rule looks at,
// in the order the transfer reads them. put(minute, value) gets the minutes
// strictly between the two points.
void ForEachRampMinute(int row, float value,
                       const std::function<std::optional<float>(int row)>& value_of,
                       const std::function<void(int minute, float value)>& put);

// The whole day as the transfer fills it: each point, the ramps after them, and
// nullopt where the transfer leaves the minute alone.
DayMinutes FillDayMinutes(const DayPoints& points);

// The points of a grid column; a cell that does not read as a value counts as
// empty (the transfer would stop on it, so it puts nothing there either).
DayPoints ColumnPoints(const DaySchedule& day, int column, char separator);

}  // namespace trelvo
