/*
 * Tests day file names, the layout written, tolerant reading and writes that fail. Lines are
 * written with CRLF endings in CP1251.
 */
#include "core/schedule/day_file.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/sandbox.h"

namespace trelvo {
namespace {

using testing::Sandbox;

// Counts CRLF pairs only, so a line ending in a lone "\n" is not counted.
int CountLines(const std::string& text) {
  int n = 0;
  for (size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos; pos += 2) ++n;
  return n;
}

TEST(DayFile, NameCarriesDateAndKind) {
  // Dots in the date become underscores; "(1)" marks PBR and "(2)" marks PPBR.
  EXPECT_EQ(DayFileName("/d/", "15.03.2007", ScheduleKind::kPbr), "/d/15_03_2007(1).txt");
  EXPECT_EQ(DayFileName("/d/", "15.03.2007", ScheduleKind::kPpbr), "/d/15_03_2007(2).txt");
}

TEST(DayFile, WritesTheLayoutAndNeverRow49) {
  Sandbox box;
  DaySchedule day;
  day.Cell(1, 1) = "1,5";
  day.Cell(1, 48) = "48";
  day.Cell(4, 48) = "last";
  day.Cell(2, DaySchedule::kEndOfDayRow) = "24:00 value";
  day.Cell(2, 1) = "1\r\n2";  // one cell is one line, whatever it holds
  WriteDayFile(box.Path("d.txt"), day, "15.03.2007");
  const std::string text = box.ReadCp1251("d.txt");
  // 195 lines = the header lines "5" and "49", then 4 columns × rows 1..48 = 192 cells column by
  // column, then the date; row 49 is never written.
  EXPECT_EQ(CountLines(text), 195);
  EXPECT_EQ(text.substr(0, 12), "5\r\n49\r\n1,5\r\n");
  EXPECT_EQ(text.substr(text.size() - 18), "last\r\n15.03.2007\r\n");
  EXPECT_EQ(text.find("24:00 value"), std::string::npos);

  DaySchedule back;
  ReadDayFile(box.Path("d.txt"), back, ',');
  for (int c = 1; c <= 4; ++c) {
    for (int r = 1; r < DaySchedule::kRows; ++r) {
      // Row 49 reads back empty, and the cell with a line break reads back with the break as two
      // spaces.
      const std::string expected = r == 49 ? "" : c == 2 && r == 1 ? "1  2" : day.Cell(c, r);
      EXPECT_EQ(back.Cell(c, r), expected);
    }
  }
}

TEST(DayFile, ReadTurnsPointsIntoTheSeparatorAndToleratesShortFiles) {
  Sandbox box;
  DaySchedule day;
  day.Cell(3, 3) = "stale";
  // A point in "1.25" is read as the comma separator, an empty line is an empty cell, and cells
  // past the end of the file, such as the stale one, are cleared.
  box.WriteCp1251("short.txt", "5\n49\n1.25\n\n3,5\n");
  ReadDayFile(box.Path("short.txt"), day, ',');
  EXPECT_EQ(day.Cell(1, 1), "1,25");
  EXPECT_EQ(day.Cell(1, 2), "");
  EXPECT_EQ(day.Cell(1, 3), "3,5");
  EXPECT_EQ(day.Cell(3, 3), "");
  EXPECT_THROW(ReadDayFile(box.Path("missing.txt"), day, ','), FileError);
  box.WriteCp1251("bad.txt", "five\n49\n1\n");
  EXPECT_THROW(ReadDayFile(box.Path("bad.txt"), day, ','), ConversionError);
}

TEST(DayFile, FailedWriteKeepsThePreviousFile) {
  Sandbox box;
  DaySchedule day;
  WriteDayFile(box.Path("d.txt"), day, "15.03.2007");
  const std::string before = box.ReadFile("d.txt");
  for (int r = 1; r <= 48; ++r) day.Cell(1, r) = std::string(40, '9');
  {
    // The limit is the old size plus 10 bytes, far below 48 cells of 40 characters, so the write
    // fails and the old file must survive.
    testing::FileSizeLimit disk_full(static_cast<long>(before.size()) + 10);
    EXPECT_THROW(WriteDayFile(box.Path("d.txt"), day, "15.03.2007"), FileError);
  }
  EXPECT_EQ(box.ReadFile("d.txt"), before);
  try {
    WriteDayFile(box.Path("missing/d.txt"), day, "15.03.2007");
    ADD_FAILURE() << "written";
  } catch (const FileError& e) {
    // The error text carries the system's Russian message for a missing directory.
    EXPECT_NE(std::string(e.what()).find("нет такого файла или каталога"), std::string::npos);
  }
}

}  // namespace
}  // namespace trelvo
