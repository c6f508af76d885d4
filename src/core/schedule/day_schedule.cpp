/*
 * Rewrites parts of a DaySchedule's grid in place: the value cells of columns 1…4, and the time
 * labels in column 0.
 */
#include "core/schedule/day_schedule.h"

#include "core/text_forms.h"

namespace trelvo {

void DaySchedule::ClearValues() {
  for (int c = 1; c < kColumns; ++c) {
    for (int r = 1; r < kRows; ++r) cells_[c][r].clear();
  }
}

void DaySchedule::WriteTimeLabels() {
  for (int r = 1; r < kRows; ++r) {
    // Row 49 gives 1440 minutes, and hour 24 % 24 is 0, so 24:00 is labelled 0:00.
    const int minutes = 30 * (r - 1);
    cells_[0][r] = FormatHourMinute(minutes / 60 % 24, minutes % 60);
  }
}

}  // namespace trelvo
