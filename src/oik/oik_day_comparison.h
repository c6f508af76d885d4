#pragma once

// What the OIK holds for a day against what the transfer would put there.

#include <string>
#include <vector>

#include "core/schedule/schedule_minutes.h"

namespace trelvo {

// Whether the OIK holds the value the transfer puts. The OIK keeps float32, so
// a value that went in unchanged comes back equal; the margin only forgives an
// OIK that rounds what it stores.
bool SameMinuteValue(float sent, float held);

// The minutes where the transfer puts a value and the OIK holds another one or
// none. Minutes the transfer leaves alone are not compared: whatever the OIK
// holds there did not come from this day.
std::vector<int> DifferingMinutes(const DayMinutes& sent, const DayMinutes& held);

// One series of the day: its minutes as the transfer fills them, as the OIK
// holds them, and where they differ.
struct SeriesComparison {
  int column = 0;  // of the grid
  std::string name;
  DayMinutes sent;
  DayMinutes held;
  std::vector<int> differing;
};

// Fills `differing` from `sent` and `held`.
void Compare(SeriesComparison& series);

// The line shown under the chart: "Совпадает с ОИК", "Расходятся 37 минут в 2
// сериях", or that there was nothing to compare.
std::string ComparisonSummary(const std::vector<SeriesComparison>& series);

}  // namespace trelvo
