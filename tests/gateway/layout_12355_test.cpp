/*
 * Tests how layout 12355 mail text is parsed and imported. ParseLayout12355 turns the text into a
 * date and a series for each code, and the first two tests check grouping, the prefix and the date
 * field. The import tests run ImportLayout12355 over a WorkstationFixture sandbox with an OIK
 * emulator. SetUp fixes the current date at 15.03.2007, writes a three-object address table,
 * starts the workstation and marks the gateway as connected. Each test then reads back the PPBR
 * day files, the memory pane, the log, the export file and the emulator's values.
 */
#include <gtest/gtest.h>

#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "core/schedule/day_store.h"
#include "core/schedule/tit_address_table.h"
#include "core/startup_shutdown.h"
#include "gateway/mail/layout_12355_import.h"
#include "gateway/mail/layout_12355_text.h"
#include "mail_test_support.h"
#include "oik/oik_emulator.h"
#include "oik/oik_tool.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

using testing::Group;
using testing::Layout;
using testing::Values;
using testing::WorkstationFixture;
using Series = std::optional<std::vector<std::string>>;

// A parsed series holds 48 cells, and points the text does not give stay empty. Expected lists are
// padded with empty strings so they compare whole.
std::vector<std::string> Padded(std::vector<std::string> values) {
  values.resize(48);
  return values;
}

// In each case, std::nullopt means Series finds no series for that code. For example, "(1
// 2-1\r\nZ):1\r\n0:1 1" becomes code 12-1Z with the values 10 and 11, because blanks and line
// breaks are dropped inside codes and numbers.
TEST(Layout12355TextTest, GroupsCodesAndValues) {
  struct Case {
    const char* what;
    std::string text;
    Series lower, load, upper;  // codes 12-1Z, 12, 12-1Y
  };
  const Case cases[] = {
      {"blanks and line breaks inside codes and numbers",
       Layout("150307", "(1 2-1\r\nZ):1\r\n0:1 1" + Group("12", {"5"})), Padded({"10", "11"}),
       Padded({"5"}), std::nullopt},
      {"012 is not 12", Layout("150307", Group("012", Values(1))), std::nullopt, std::nullopt,
       std::nullopt},
      {"the last group of a code wins",
       Layout("150307",
              Group("12", Values(1)) + Group("12-1Y", Values(7)) + Group("12", Values(3))),
       std::nullopt, Values(3), Values(7)},
      {"text before the first colon is ignored, short lists leave empty cells",
       Layout("150307", "(12)head:1:2"), std::nullopt, Padded({"1", "2"}), std::nullopt},
      {"a list that runs to the end loses its last two characters", "//12355:x150307:(12):1:2:345",
       std::nullopt, Padded({"1", "2", "3"}), std::nullopt},
      {"an empty value list is a missing series", Layout("150307", "(12)(12-1Y):4"), std::nullopt,
       std::nullopt, Padded({"4"})},
      {"grouping stops at an empty code", Layout("150307", "(12):1()(12-1Z):2"), std::nullopt,
       Padded({"1"}), std::nullopt},
  };
  // Every layout carries the date field 150307, read as day, month and two-digit year, so each
  // case must parse to 15.03.2007.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Layout12355Text> text = ParseLayout12355(c.text);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->date, (DateTime{2007, 3, 15}));
    EXPECT_EQ(text->Series("12-1Z"), c.lower);
    EXPECT_EQ(text->Series("12"), c.load);
    EXPECT_EQ(text->Series("12-1Y"), c.upper);
  }
}

// The prefix must read 12355 once blanks are dropped, so 12356 is refused and "1 2 3 5 5 " is
// accepted. A bad date field does not make the parse fail; it leaves the date empty. Two-digit
// years map into 2000–2099, so 00 gives 2000 and 99 gives 2099.
TEST(Layout12355TextTest, PrefixAndDateField) {
  EXPECT_FALSE(ParseLayout12355("//12356:x150307:(12):1##"));
  EXPECT_TRUE(ParseLayout12355("// 1 2 3 5 5 :x150307:(12):1##"));
  const std::pair<const char*, std::optional<DateTime>> dates[] = {
      {"010100", DateTime{2000, 1, 1}},
      {"311299", DateTime{2099, 12, 31}},
      {"290208", DateTime{2008, 2, 29}},
      {"290207", std::nullopt},  // no such day
      {"310407", std::nullopt},
      {"15a307", std::nullopt},
      {"", std::nullopt},
      {"-150307", std::nullopt},
  };
  for (const auto& [field, date] : dates) {
    // Only the date field changes between rows. The prefix and the one-group body stay the same,
    // so the parse always succeeds.
    const auto text = ParseLayout12355(std::string("//12355:x") + field + ":(12):1##");
    ASSERT_TRUE(text) << field;
    EXPECT_EQ(text->date, date) << field;
  }
}

// Objects 12 and 13 (PPBR addresses 1:n:1…3, PBR 2:n:1…3) and one without a number.
struct Layout12355ImportTest : ::testing::Test, WorkstationFixture {
  // Every test works on the fixture's single workstation through this alias.
  Workstation& w = *ws;
  // It is declared after w, so it is built from the fixture's paths and clock once the workstation
  // exists.
  OikEmulator oik{paths.oik_store, clock};

  void SetUp() override {
    // The current date is written before StartUp, so the workstation starts on 15.03.2007. The
    // date rules in DatesAndShifts are measured from this day.
    box.WriteCp1251("trelvo.ini", "[CurrentDate]\ndate1=15.03.2007\ndate2=15.03.2007\n");
    StartUp(w);
    // Each row is a name, an object number, three PPBR addresses and three PBR addresses. Object C
    // has an empty number.
    TitAddressTable(w.settings().ini())
        .WriteTableAddr({TableAddrEntry::Split("A;12;1:1:1;1:1:2;1:1:3;2:1:1;2:1:2;2:1:3;"),
                         TableAddrEntry::Split("B;13;1:2:1;1:2:2;1:2:3;2:2:1;2:2:2;2:2:3;"),
                         TableAddrEntry::Split("C;;1:3:1;1:3:2;1:3:3;2:3:1;2:3:2;2:3:3;")});
    // The connection is stored in the gateway flags and the gateway is marked as running, so the
    // import sends its values to the emulator.
    const int32_t connection = oik.tmcConnect("oik", kOikClientTag);
    ASSERT_GT(connection, 0);
    w.flags.gateway_connection = connection;
    w.flags.gateway_running = true;
  }

  // Cuts off everything up to and including the first "] " of each pane line, so tests compare
  // only the message text.
  std::vector<std::string> Pane() {
    std::vector<std::string> out;
    for (const std::string& line : w.journal().PaneLines(JournalPane::kMemIn))
      out.push_back(line.substr(line.find("] ") + 2));
    return out;
  }
  bool PaneHas(const std::string& text) {
    const auto pane = Pane();
    return std::find(pane.begin(), pane.end(), text) != pane.end();
  }
  std::string Log() { return box.ReadCp1251("trelvo.log"); }
  // The PPBR day file for a date, read with a point as the decimal separator, which is the
  // separator an accepted import switches to.
  DaySchedule Stored(const char* date) {
    DaySchedule day;
    ReadDayFile(DayFileName(w.options.day_dir, date, ScheduleKind::kPpbr), day, '.');
    return day;
  }
};

// Values(1) fills the load series with 1 … 48. Value 1 lands in row 2 (00:30), value 47 in row 48
// (23:30), and value 48 (24:00) becomes row 1 of the next day. Column 1 holds the lower series
// (100 + 46 at row 48) and column 3 the upper one.
TEST_F(Layout12355ImportTest, TodayWithoutShiftFillsRowsSendsExportsAndLinksTheNextDay) {
  const std::string text = Layout(
      "150307", Group("12-1Z", Values(100)) + Group("12", Values(1)) + Group("12-1Y", Values(200)));
  ASSERT_TRUE(ImportLayout12355(w, &oik, text));
  // An accepted import switches the decimal separator to a point.
  EXPECT_EQ(w.decimal_separator, '.');
  const DaySchedule day = Stored("15.03.2007");
  EXPECT_EQ(day.Cell(2, 1), "");     // 00:00 is the day before's 24:00 point
  EXPECT_EQ(day.Cell(2, 2), "1");    // 00:30
  EXPECT_EQ(day.Cell(2, 48), "47");  // 23:30
  EXPECT_EQ(day.Cell(1, 48), "146");
  EXPECT_EQ(day.Cell(3, 48), "246");
  // The 24:00 point opens the next day, which holds it alone.
  const DaySchedule next = Stored("16.03.2007");
  EXPECT_EQ(next.Cell(2, 1), "48");
  EXPECT_EQ(next.Cell(2, 2), "");
  EXPECT_TRUE(PaneHas("График ППБР за 15.03.2007 загружен. Объект \"A\""));
  EXPECT_TRUE(PaneHas("График ППБР за 16.03.2007 загружен. Объект \"A\""));
  EXPECT_NE(Log().find(" График ППБР за 15.03.2007 загружен. Объект \"A\""), std::string::npos);
  // Only the day completed by a crossing is exported.
  const std::string exported = Cp1251ToUtf8(ReadFileBytes(w.options.day_dir + "ppbr-12.txt"));
  EXPECT_NE(exported.find("15.03.2007"), std::string::npos);
  // The values reached the OIK: 12:00 of the load series at its PPBR address.
  const std::string noon = oik.Utime2Str(oik.String2Utime("15.03.2007 12:00"));
  // 12:00 is row 25, which is 23 rows after the value 1 at row 2, so the emulator holds 1 + 23 =
  // 24 at address 1:1:1.
  EXPECT_FLOAT_EQ(oik.tmcAnalog(*w.flags.gateway_connection, {1, 1, 1}, noon), 24.0f);
  // Object B is named by no group, C has no number: three lines each, nothing imported.
  for (const char* name : {"\"B\"", "\"C\""}) {
    EXPECT_TRUE(PaneHas(std::string("График нижней границы не найден! Объект ") + name));
    EXPECT_TRUE(PaneHas(std::string("График нагрузки не найден! Объект ") + name));
    EXPECT_TRUE(PaneHas(std::string("График верхней границы не найден! Объект ") + name));
    EXPECT_NE(Log().find(std::string(" График ППБР нижней границы не найден! Объект ") + name),
              std::string::npos);
  }
}

// The date field may name today or tomorrow of the current date 15.03.2007, and other days are
// refused. A shift moves the series by whole hours. With +2, points from 00:00 to 02:00 spill into
// 16.03 as rows 1 … 5. With −2, 22:30 … 23:30 fall into 14.03 as rows 46 … 48.
TEST_F(Layout12355ImportTest, DatesAndShifts) {
  struct Case {
    const char* what;
    std::string date;
    int shift;
    bool accepted;
    // A day file and its rows 1 … 49 of column 2 that must hold a value.
    const char* day;
    int first_row, last_row;
  };
  const Case cases[] = {
      {"tomorrow", "160307", 0, true, "16.03.2007", 2, 49},
      {"yesterday", "140307", 0, false, nullptr, 0, 0},
      {"the day after tomorrow", "170307", 0, false, nullptr, 0, 0},
      {"+2 hours: the next day gets rows 1 … 5", "150307", 2, true, "16.03.2007", 1, 5},
      {"-2 hours: the day before gets 22:30 … 23:30", "150307", -2, true, "14.03.2007", 46, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.import_settings.mail_time_shift = c.shift;
    for (const char* date : {"14.03.2007", "15.03.2007", "16.03.2007", "17.03.2007"})
      std::remove(DayFileName(w.options.day_dir, date, ScheduleKind::kPpbr).c_str());
    const bool accepted = ImportLayout12355(w, &oik, Layout(c.date, Group("12", Values(1))));
    EXPECT_EQ(accepted, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(Pane().back(), "Макет не загружен. Дата графика не соответствует условиям.");
      continue;
    }
    const DaySchedule day = Stored(c.day);
    for (int row = 1; row <= 48; ++row) {
      // A cell must be filled exactly inside the expected rows and empty outside them. This
      // catches points written past the range as well as points missing from it.
      EXPECT_EQ(day.Cell(2, row).empty(), row < c.first_row || row > c.last_row) << row;
    }
  }
  EXPECT_NE(Log().find(" Макет не загружен. Дата графика не соответствует условиям."),
            std::string::npos);
}

TEST_F(Layout12355ImportTest, NoPrefixAndBadDatesAreRefusedWithNothingChanged) {
  // The date shown before any attempt, so the test can check that refused input leaves it as it
  // was.
  const std::string shown = w.DateControl(ScheduleKind::kPpbr);
  EXPECT_FALSE(ImportLayout12355(w, &oik, "Здравствуйте!"));
  EXPECT_EQ(Pane().back(), "Письмо не содержит префикса \"//12355:\"");
  EXPECT_NE(Log().find(" Письмо не содержит префикса \"//12355:\""), std::string::npos);
  for (const char* date : {"1a0307", "310207", ""}) {
    EXPECT_FALSE(ImportLayout12355(w, &oik, Layout(date, Group("12", Values(1))))) << date;
    EXPECT_EQ(Pane().back(), "Макет не загружен. Дата графика не соответствует условиям.");
  }
  EXPECT_EQ(w.DateControl(ScheduleKind::kPpbr), shown);
  // The separator is still a comma because only an accepted import switches it to a point.
  EXPECT_EQ(w.decimal_separator, ',');
}

// An accepted import rewrites the PBR cell held in memory from "1,5" to "1.5". A day file stored
// earlier with a comma is then read with the new separator and still yields "2.5".
TEST_F(Layout12355ImportTest, DaysStoredWithACommaAreReadRightAfterTheSwitchToAPoint) {
  w.Day(ScheduleKind::kPbr).Cell(2, 3) = "1,5";
  box.WriteCp1251("Data/20_03_2007(1).txt", "5\n49\n\n2,5\n");
  ASSERT_TRUE(ImportLayout12355(w, &oik, Layout("150307", Group("12", Values(1)))));
  EXPECT_EQ(w.Day(ScheduleKind::kPbr).Cell(2, 3), "1.5");
  DaySchedule day;
  ReadDayFile(box.Path("Data/20_03_2007(1).txt"), day, w.decimal_separator);
  EXPECT_EQ(day.Cell(1, 2), "2.5");
}

}  // namespace
}  // namespace trelvo
