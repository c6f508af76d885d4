#pragma once

#include <array>
#include <string>

namespace trelvo {

// One kind's day: 5 columns × 50 rows of text. Row 0 holds the date (column 0)
// and the series names; column 0 of rows 1…49 holds the time labels; rows 1…48
// are the half-hour points and row 49 the end of the day at 24:00, which is never
// shown, stored or read from a day file.
class DaySchedule {
 public:
  static constexpr int kColumns = 5;
  static constexpr int kRows = 50;
  static constexpr int kShownRows = 49;
  static constexpr int kEndOfDayRow = 49;

  const std::string& Cell(int column, int row) const { return cells_[column][row]; }
  std::string& Cell(int column, int row) { return cells_[column][row]; }

  const std::string& DateText() const { return cells_[0][0]; }
  void SetDateText(const std::string& text) { cells_[0][0] = text; }

  // Empties the values of columns 1…4, rows 1…49; the date, names and labels stay.
  void ClearValues();
  // Column 0 of rows 1…49: 0:00, 0:30 … 23:30, and 0:00 for 24:00.
  void WriteTimeLabels();

  // Row of the point at h:mm (the start of a half hour); 24:00 is row 49.
  static int RowOfTime(int hour, int minute) { return hour * 2 + 1 + (minute >= 30 ? 1 : 0); }

 private:
  std::array<std::array<std::string, kRows>, kColumns> cells_;
};

}  // namespace trelvo
