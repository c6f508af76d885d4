/*
 * Tests SendScheduleToOik, which takes a day grid and its series addresses and writes minute
 * values into the OIK emulator. The test data suggests 49 rows per day: row 1 at 0:00, one row
 * each half hour, and row 49 at the next 0:00. Each filled row is put as a point, and a linear
 * ramp of minute values fills the gap to the next point only when the points are at most an hour
 * apart. Tests build grids through the OikTest fixture and read the result back as a minute curve.
 * They then check the log, the journal pane, the progress bar and the status.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/errors.h"
#include "core/schedule/tit_address_table.h"
#include "oik/oik_client.h"
#include "oik/send_schedule_to_oik.h"
#include "oik_fixture.h"

namespace trelvo {
namespace {

using testing::OikTest;

// A straight piece of the expected minute curve: first … last minute of
// 15.03.2007 (counted from 0:00), from one value to the other.
struct Segment {
  // Minutes counted from 15.03.2007 0:00, both ends included.
  int first;
  int last;
  double from;
  double to;
};

class SendScheduleTest : public OikTest {
 protected:
  // By default a send comes from the editor, with no link to an earlier value and entry key 0,
  // over the fixture's connection.
  void Send(ScheduleKind kind, TransferSource source = TransferSource::kEditorSource,
            bool link = false, int entry_key = 0) {
    SendScheduleToOik(ws(), oik(), link, connection_, ws().Day(kind), kind, source, entry_key);
  }

  // The curve of an address must be exactly these segments.
  void ExpectCurve(const std::string& address, const std::vector<Segment>& segments) {
    // Builds the expected value for every minute by interpolating inside each segment. For {0, 30,
    // 10, 40}, minute 15 gets 10 + 30 × 15/30 = 25. A one-minute segment simply takes its from
    // value.
    std::map<int64_t, double> expected;
    for (const Segment& s : segments) {
      for (int m = s.first; m <= s.last; ++m) {
        expected[Minute(0, 0) + m] =
            s.last == s.first ? s.from
                              : s.from + (s.to - s.from) * (m - s.first) / (s.last - s.first);
      }
    }
    const auto curve = Curve(address);
    std::vector<int64_t> minutes;
    for (const auto& [minute, values] : curve) minutes.push_back(minute - Minute(0, 0));
    std::vector<int64_t> expected_minutes;
    for (const auto& [minute, value] : expected) expected_minutes.push_back(minute - Minute(0, 0));
    // The sets of minutes are compared first, so an extra or missing minute fails before any value
    // is checked.
    ASSERT_EQ(minutes, expected_minutes) << address;
    for (const auto& [minute, value] : expected) {
      const auto& got = curve.at(minute);
      // A stored value is preferred; otherwise the forecast is used, and the marker means the
      // minute holds neither.
      const float actual = got.stored ? *got.stored : got.forecast.value_or(kNoValueMarker);
      EXPECT_NEAR(actual, value, 1e-3) << address << " minute " << minute - Minute(0, 0);
    }
  }

  // Opened when the fixture is constructed. Connect already expects a valid id.
  int32_t connection_ = Connect();
};

TEST_F(SendScheduleTest, FillsTheMinutesBetweenPointsAsTheRowsAllow) {
  struct Case {
    const char* what;
    std::map<int, std::string> cells;
    std::vector<Segment> curve;
  };
  // Points 30 minutes apart get 29 ramp minutes between them. Points 60 minutes apart, with one
  // empty row, still get a ramp. Points 90 minutes apart get none. Row 48 is minute 1410 and row
  // 49 is minute 1440.
  const Case cases[] = {
      {"neighbouring rows: the point and 29 minute values per half hour",
       {{1, "10"}, {2, "40"}, {3, "40"}},
       {{0, 30, 10, 40}, {31, 60, 40, 40}}},
      {"one empty row: a 60-minute ramp across the gap", {{1, "10"}, {3, "70"}}, {{0, 60, 10, 70}}},
      {"two empty rows: no ramp", {{1, "10"}, {4, "100"}}, {{0, 0, 10, 10}, {90, 90, 100, 100}}},
      {"row 49 is the next day's 0:00 and starts no ramp",
       {{48, "5"}, {49, "35"}},
       {{1410, 1440, 5, 35}}},
      {"row 49 ends a 60-minute ramp", {{47, "0"}, {49, "60"}}, {{1380, 1440, 0, 60}}},
      {"a lone row 49", {{49, "7"}}, {{1440, 1440, 7, 7}}},
      {"decimal values with the program's separator",
       {{1, "0,5"}, {2, "3,5"}},
       {{0, 30, 0.5, 3.5}}},
  };
  ws().options.series[0].address = "1:1:1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ws().Day(ScheduleKind::kPbr).ClearValues();
    // Each case writes to its own address, 1:1:<case index>, and the grid is emptied first, so
    // minutes left by earlier cases do not show up in later curves.
    ws().options.series[0].address = FormatTitAddress({1, 1, static_cast<uint16_t>(&c - cases)});
    Fill(ScheduleKind::kPbr, 1, c.cells);
    Send(ScheduleKind::kPbr);
    ExpectCurve(ws().options.series[0].address, c.curve);
  }
}

// The ramp is computed from the float value of the cell, not from the decimal text. Minute j gets
// 0.1f + (1 − 0.1f)/30 × j, and the exact equality check would fail if the interpolation started
// from the double 0.1.
TEST_F(SendScheduleTest, RampValuesAreComputedFromTheFloatPoints) {
  ws().options.series[0].address = "1:1:1";
  Fill(ScheduleKind::kPbr, 1, {{1, "0,1"}, {2, "1"}});
  Send(ScheduleKind::kPbr);
  const auto curve = Curve("1:1:1");
  const float v = 0.1f;
  for (int j = 1; j < 30; ++j) {
    EXPECT_EQ(*curve.at(Minute(0, j)).stored, static_cast<float>(v + (1.0 - v) / 30 * j)) << j;
  }
}

TEST_F(SendScheduleTest, PutsPastMinutesAsStoredAndLaterOnesAsForecast) {
  // 9:00 and 9:30 give 31 minutes. Six of them, 9:00 to 9:05, are at or before the current minute
  // and are stored; the other 25 are forecasts.
  clock().Set({2007, 3, 15, 9, 5, 30});  // the current minute is 9:05
  ws().options.series[0].address = "1:1:1";
  Fill(ScheduleKind::kPbr, 1, {{19, "10"}, {20, "40"}});  // 9:00 and 9:30
  Send(ScheduleKind::kPbr);
  const auto curve = Curve("1:1:1");
  ASSERT_EQ(curve.size(), 31u);
  for (const auto& [minute, values] : curve) {
    const bool past = minute <= Minute(9, 5);
    EXPECT_EQ(values.stored.has_value(), past) << minute - Minute(0, 0);
    EXPECT_EQ(values.forecast.has_value(), !past) << minute - Minute(0, 0);
  }
}

TEST_F(SendScheduleTest, TheTimeShiftMovesOnlyTheEditorsDays) {
  // Index 2 moves the editor's day back two hours, so row 1 of 15.03 lands at 14.03 22:00. The
  // fixture's index 4 means no shift.
  ws().options.time_shift_index = 2;  // "-2"
  ws().options.series[0].address = "1:1:1";
  Fill(ScheduleKind::kPbr, 1, {{1, "10"}});
  Send(ScheduleKind::kPbr);
  EXPECT_EQ(Curve("1:1:1").begin()->first, Minute(22, 0, 14));  // row 1 of 15.03 at 14.03 22:00

  TitAddressTable(ws().settings().ini())
      .WriteTableAddr({TableAddrEntry::Split("Объект;1;;;;2:2:2;;;")});
  Fill(ScheduleKind::kPbr, 2, {{1, "10"}});
  // The same row sent as an imported day lands at 15.03 0:00, so the shift is not applied to it.
  Send(ScheduleKind::kPbr, TransferSource::kImportSource);
  EXPECT_EQ(Curve("2:2:2").begin()->first, Minute(0, 0));
}

TEST_F(SendScheduleTest, APpbrDayGoesToThePpbrAddressAndOnceMoreToThePbrAddress) {
  // Series 4 holds the PPBR address of column 1, and series 0 holds its PBR address.
  ws().options.series[0].address = "1:1:1";  // PBR of column 1
  ws().options.series[4].address = "5:5:5";  // PPBR of column 1
  ws().options.series[1].address = "2:2:2";  // column 2 has a PBR address only
  Fill(ScheduleKind::kPpbr, 1, {{1, "10"}, {2, "40"}});
  Fill(ScheduleKind::kPpbr, 2, {{1, "99"}});
  Send(ScheduleKind::kPpbr);
  ExpectCurve("5:5:5", {{0, 30, 10, 40}});
  ExpectCurve("1:1:1", {{0, 30, 10, 40}});
  // Column 2 has no PPBR address, so a PPBR day sends nothing for it, not even to its PBR address,
  // and it is not logged. Column 1's 31 minutes go out twice, giving 62 puts.
  EXPECT_TRUE(Curve("2:2:2").empty());
  EXPECT_EQ(oik().puts_made(), 2 * 31);
  const auto log = LogTexts();
  EXPECT_NE(std::find(log.begin(), log.end(), " Передача данных: ППБР, Серия 1"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), " Передача данных: ППБР, Серия 2"), log.end());
}

TEST_F(SendScheduleTest, AnImportedDaySendsMinimumValueAndMaximumToTheEntrysAddresses) {
  TitAddressTable(ws().settings().ini())
      .WriteTableAddr(
          {TableAddrEntry::Split("Первый;;;;;;;;"),
           TableAddrEntry::Split("Станция;7;3:3:2;3:3:1;3:3:3;6:6:2;6:6:1;6:6:3;9:9:9")});
  for (int column = 1; column <= 4; ++column)
    Fill(ScheduleKind::kPpbr, column, {{1, std::to_string(column)}});
  // Entry key 1 selects "Станция", the second table line. Columns 1, 2 and 3 reach the x:x:1,
  // x:x:2 and x:x:3 addresses of both address sets, and the ninth field, 9:9:9, gets nothing.
  Send(ScheduleKind::kPpbr, TransferSource::kImportSource, false, 1);
  const std::pair<const char*, float> expected[] = {{"3:3:1", 1}, {"3:3:2", 2}, {"3:3:3", 3},
                                                    {"6:6:1", 1}, {"6:6:2", 2}, {"6:6:3", 3}};
  for (const auto& [address, value] : expected) {
    const auto curve = Curve(address);
    ASSERT_EQ(curve.size(), 1u) << address;
    EXPECT_EQ(*curve.begin()->second.stored, value) << address;
  }
  EXPECT_TRUE(Curve("9:9:9").empty());
  EXPECT_EQ(oik().puts_made(), 6);  // column 4 is not an object of an imported day
  EXPECT_EQ(ws().journal().PaneLines(JournalPane::kMemOut).back(),
            "[9:05:00] График за 15.03.2007 помещен в ОИК. Объект \"Станция\"");
}

TEST_F(SendScheduleTest, LinksTheFirstPointToTheValueHalfAnHourBefore) {
  ws().options.series[0].address = "1:1:1";
  // The value half an hour before the first point (row 3, at 1:00) is at 0:30. With the link on,
  // the ramp runs from it, so minutes 30 to 60 go from 10 to 40.
  ASSERT_EQ(oik().tmcSetAnalog(connection_, ParseTitAddress("1:1:1"), 10, "15.03.2007 0:30:00"), 1);
  Fill(ScheduleKind::kPbr, 1, {{3, "40"}});  // 1:00
  Send(ScheduleKind::kPbr, TransferSource::kEditorSource, true);
  ExpectCurve("1:1:1", {{30, 60, 10, 40}});
  const auto log = LogTexts();
  EXPECT_NE(std::find(log.begin(), log.end(), " Соединение с последней точкой: выполнено."),
            log.end());
}

TEST_F(SendScheduleTest, LinksAFirstPointAtHalfPastMidnightToMidnight) {
  // The reference time 0:00 goes to the OIK as the date alone.
  ws().options.series[0].address = "1:1:1";
  ASSERT_EQ(oik().tmcSetAnalog(connection_, ParseTitAddress("1:1:1"), 0, "15.03.2007 0:00:00"), 1);
  Fill(ScheduleKind::kPbr, 1, {{2, "30"}});
  Send(ScheduleKind::kPbr, TransferSource::kEditorSource, true);
  // The first point at 0:30 is linked to the value at midnight, which gives a ramp from 0 to 30
  // over minutes 0 to 30.
  ExpectCurve("1:1:1", {{0, 30, 0, 30}});
}

TEST_F(SendScheduleTest, WithoutAValueToLinkToOnlyThePointsAreSent) {
  ws().options.series[0].address = "1:1:1";
  ws().options.series[1].address = "2:2:2";
  Fill(ScheduleKind::kPbr, 1, {{3, "40"}});
  Fill(ScheduleKind::kPbr, 2, {{3, "40"}});
  SendScheduleToOik(ws(), oik(), true, connection_, ws().Day(ScheduleKind::kPbr),
                    ScheduleKind::kPbr, TransferSource::kEditorSource, 0);
  ExpectCurve("1:1:1", {{60, 60, 40, 40}});
  const auto log = LogTexts();
  // Neither address has a value at 0:30, so only the points are sent. "нет значения" is logged
  // once for each of the two columns.
  EXPECT_EQ(std::count(log.begin(), log.end(), " Соединение с последней точкой: нет значения."), 2);

  // Without the link nothing is written before the first point, even with a value to link to.
  ASSERT_EQ(oik().tmcSetAnalog(connection_, ParseTitAddress("2:2:2"), 10, "15.03.2007 0:30:00"), 1);
  Send(ScheduleKind::kPbr, TransferSource::kEditorSource, false);
  // With the link off, the stored value at 0:30 stays as it is, and no ramp joins it to the 1:00
  // point.
  ExpectCurve("2:2:2", {{30, 30, 10, 10}, {60, 60, 40, 40}});
}

TEST_F(SendScheduleTest, JournalsEveryStepAndResetsTheBars) {
  ws().options.series[0].address = "1:1:1";
  ws().options.series[2].address = "3:3:3";
  Fill(ScheduleKind::kPbr, 1, {{1, "1"}});
  Send(ScheduleKind::kPbr);
  const std::vector<std::string> expected = {
      "Соединение установлено. Идет передача данных...", " Передача данных: ПБР, Серия 1",
      " Передача данных: ПБР, Серия 3", " Передача выполнена успешно.",
      ""};  // the closing text ends in CR LF of its own
  // Column 3 has an address but no values, and it is still logged as sent. The final empty text
  // comes from the closing line's own CR LF.
  EXPECT_EQ(LogTexts(), expected);
  EXPECT_EQ(ws().journal().PaneLines(JournalPane::kMemOut),
            std::vector<std::string>{"[9:05:00] График за 15.03.2007 помещен в ОИК. Объект \"\""});
  // One step per row of each object sent, then back to 0; the status is cleared.
  ASSERT_EQ(op().progress.size(), 2u * 49 + 1);
  EXPECT_EQ(op().progress[48], 49);
  EXPECT_EQ(op().progress[97], 98);
  EXPECT_EQ(op().progress.back(), 0);
  EXPECT_EQ(op().status, "");
}

TEST_F(SendScheduleTest, TheProgressBarStopsAtItsEnd) {
  for (int n = 0; n < 4; ++n) ws().options.series[n].address = "1:1:" + std::to_string(n);
  Send(ScheduleKind::kPbr);
  ASSERT_EQ(op().progress.size(), 4u * 49 + 1);
  // Four objects make 196 steps, but the bar value never goes above 150.
  EXPECT_EQ(*std::max_element(op().progress.begin(), op().progress.end()), 150);
}

TEST_F(SendScheduleTest, TextThatIsNotAValueOrAnAddressStopsTheTransfer) {
  struct Case {
    const char* what;
    ScheduleKind kind;
    const char* pbr_address;
    const char* ppbr_address;
    const char* bad_cell;  // put into row 4, after two points and an empty row
  };
  const Case cases[] = {
      {"letters in a cell", ScheduleKind::kPbr, "1:1:1", "", "1a"},
      {"a point for a decimal comma", ScheduleKind::kPbr, "1:1:1", "", "1.5"},
      {"a value beyond float32", ScheduleKind::kPbr, "1:1:1", "", "1e39"},
      {"a value that is the no-value marker as float32", ScheduleKind::kPbr, "1:1:1", "",
       "340282346638528859811704183484516925440"},
      {"a malformed address", ScheduleKind::kPbr, "1:x:1", "", nullptr},
      {"a PPBR day without the PBR address for the duplicate", ScheduleKind::kPpbr, "", "5:5:5",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ws().Day(c.kind).ClearValues();
    ws().options.series[0].address = c.pbr_address;
    ws().options.series[4].address = c.ppbr_address;
    Fill(c.kind, 1, {{1, "10"}, {2, "10"}, {6, "10"}});
    if (c.bad_cell) Fill(c.kind, 1, {{4, c.bad_cell}});
    op().progress.clear();
    op().status = "старый текст";
    const size_t pane_lines = ws().journal().PaneLines(JournalPane::kMemOut).size();
    const int puts = oik().puts_made();

    // A bad cell or address throws ConversionError. Afterwards the bar still returns to 0, the
    // "старый текст" status is cleared, and no journal line is added.
    EXPECT_THROW(Send(c.kind), ConversionError);
    // Values put before the bad text stay (row 1, its ramp, row 2, whose ramp
    // to row 4 stops on it); nothing after it, no closing lines.
    if (c.bad_cell) {
      // The 31 puts made before the bad cell stay: row 1, its 29 ramp minutes and row 2. The ramp
      // from row 2 towards row 4 stops at the bad cell.
      EXPECT_EQ(oik().puts_made() - puts, 31);
      EXPECT_EQ(oik().tmcAnalog(connection_, ParseTitAddress("1:1:1"), "15.03.2007 0:30:00"), 10);
    } else {
      // A bad address or a missing PBR duplicate address throws before any value is put.
      EXPECT_EQ(oik().puts_made(), puts);
    }
    EXPECT_EQ(ws().journal().PaneLines(JournalPane::kMemOut).size(), pane_lines);
    ASSERT_FALSE(op().progress.empty());
    EXPECT_EQ(op().progress.back(), 0);
    EXPECT_EQ(op().status, "");
  }
}

}  // namespace
}  // namespace trelvo
