#include <gtest/gtest.h>

#include <set>

#include "core/errors.h"
#include "core/schedule/schedule_minutes.h"
#include "oik/oik_day_comparison.h"
#include "oik/oik_day_reading.h"
#include "oik/send_schedule_to_oik.h"
#include "oik_fixture.h"

namespace trelvo {
namespace {

using testing::OikTest;

class DayMinutesTest : public OikTest {
 protected:
  // What the store holds for the address from 0:00 of 15.03 to 0:00 of 16.03 and
  // the hour around them, as minutes of the day; anything outside the day fails.
  DayMinutes StoreMinutes(const std::string& address) {
    DayMinutes out;
    for (const auto& [minute, values] : Curve(address)) {
      const int64_t m = minute - Minute(0, 0);
      EXPECT_TRUE(m >= 0 && m <= kDayMinutes) << "minute " << m << " outside the day";
      if (m < 0 || m > kDayMinutes) continue;
      out[m] = values.stored ? values.stored : values.forecast;
    }
    return out;
  }
};

// The curve the chart draws is the one the transfer leaves in the OIK, minute
// for minute and bit for bit.
TEST_F(DayMinutesTest, TheChartsCurveIsWhatTheTransferPuts) {
  struct Case {
    const char* what;
    std::map<int, std::string> cells;
  };
  const Case cases[] = {
      {"30-minute ramps between neighbouring rows", {{1, "10"}, {2, "40,7"}, {3, "-3,3"}}},
      {"a 60-minute ramp across one empty row", {{5, "0,1"}, {7, "100"}}},
      {"two empty rows leave a gap", {{10, "5"}, {13, "9"}, {14, "11"}}},
      {"row 49 ends a ramp and starts none", {{47, "1"}, {49, "2"}}},
      {"row 49 after its neighbour", {{48, "1000000,5"}, {49, "3"}}},
      {"a lone point", {{24, "7"}}},
      {"a whole day", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string address = FormatTitAddress({1, 1, static_cast<uint16_t>(&c - cases)});
    ws().options.series[0].address = address;
    DaySchedule& day = ws().Day(ScheduleKind::kPbr);
    day.ClearValues();
    std::map<int, std::string> cells = c.cells;
    if (cells.empty()) {
      for (int r = 1; r <= 49; ++r) cells[r] = std::to_string(r * 37 % 101) + ",3";
    }
    Fill(ScheduleKind::kPbr, 1, cells);
    SendScheduleToOik(ws(), oik(), false, Connect(), day, ScheduleKind::kPbr,
                      TransferSource::kEditorSource, 0);
    const DayMinutes drawn = FillDayMinutes(ColumnPoints(day, 1, ws().decimal_separator));
    const DayMinutes put = StoreMinutes(address);
    for (int m = 0; m <= kDayMinutes; ++m) {
      ASSERT_EQ(drawn[m].has_value(), put[m].has_value()) << "minute " << m;
      if (drawn[m]) {
        ASSERT_EQ(*drawn[m], *put[m]) << "minute " << m;
      }
    }
  }
}

// "Что в ОИК" over the real emulator: a day sent, then changed in the OIK in
// known minutes (another value, and a point added to the grid after the send,
// which the OIK never got), with the time shift the transfer used.
TEST_F(DayMinutesTest, ReadingTheDayBackFindsExactlyTheMinutesThatDiffer) {
  ws().options.time_shift_index = 3;  // "-1": the day starts at 14.03 23:00
  ws().options.series[0].address = "1:1:1";
  ws().options.series[1].address = "1:1:2";
  ws().options.series[4].address = "5:5:5";  // a PPBR address is not read for the PBR page
  Fill(ScheduleKind::kPbr, 1, {{1, "10"}, {2, "40"}, {3, "40"}});
  Fill(ScheduleKind::kPbr, 2, {{1, "5"}, {3, "65"}});
  Fill(ScheduleKind::kPbr, 3, {{1, "1"}});  // no address: not read
  const int32_t id = Connect();
  SendScheduleToOik(ws(), oik(), false, id, ws().Day(ScheduleKind::kPbr), ScheduleKind::kPbr,
                    TransferSource::kEditorSource, 0);
  // Minute 45 of column 1 and minute 0 of column 2 changed in the OIK; a value
  // in a gap of the day (minute 100) is not the day's business.
  const Utime start = oik().String2Utime("14.03.2007 23:00");
  ASSERT_EQ(oik().tmcSetAnalog(id, {1, 1, 1}, 41, oik().Utime2Str(start + 45 * 60)), 1);
  ASSERT_EQ(oik().tmcSetAnalog(id, {1, 1, 2}, 6, oik().Utime2Str(start)), 1);
  ASSERT_EQ(oik().tmcSetAnalog(id, {1, 1, 1}, 1, oik().Utime2Str(start + 100 * 60)), 1);
  ASSERT_TRUE(oik().CommitPuts(id));
  Fill(ScheduleKind::kPbr, 1, {{6, "3"}});  // 2:30, never sent

  const auto series = ReadDayFromOik(ws(), oik(), ScheduleKind::kPbr);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].column, 1);
  EXPECT_EQ(series[0].name, "Серия 1");
  EXPECT_EQ(series[0].differing, (std::vector<int>{45, 150}));
  EXPECT_EQ(series[1].differing, std::vector<int>{0});
  EXPECT_EQ(*series[0].held[100], 1.0f);  // shown, not counted
  EXPECT_EQ(ComparisonSummary(series), "Расходятся 3 минуты в 2 сериях");
  EXPECT_EQ(oik().open_connection_count(), 1u);  // its own connection is closed again
  EXPECT_EQ(op().progress.back(), 0);

  Fill(ScheduleKind::kPbr, 1, {{6, ""}});
  ASSERT_EQ(oik().tmcSetAnalog(id, {1, 1, 1}, 40, oik().Utime2Str(start + 45 * 60)), 1);
  ASSERT_EQ(oik().tmcSetAnalog(id, {1, 1, 2}, 5, oik().Utime2Str(start)), 1);
  EXPECT_EQ(ComparisonSummary(ReadDayFromOik(ws(), oik(), ScheduleKind::kPbr)), "Совпадает с ОИК");
}

// A day the gateway sent went to its object's addresses with no time shift:
// it is read back from there, not from the options page's addresses.
TEST_F(DayMinutesTest, ADayTheGatewaySentIsReadBackFromItsObjectsAddresses) {
  ws().options.time_shift_index = 3;
  ws().options.series[0].address = "1:1:1";
  ws().options.series[1].address = "1:1:2";
  TableAddrEntry entry;
  entry.fields[TableAddrEntry::kPbrMinAddress] = "7:7:1";
  entry.fields[TableAddrEntry::kPbrAddress] = "7:7:2";
  entry.fields[TableAddrEntry::kPbrMaxAddress] = "7:7:3";
  Fill(ScheduleKind::kPbr, 1, {{1, "10"}, {2, "40"}});
  Fill(ScheduleKind::kPbr, 2, {{1, "20"}, {2, "50"}});
  Fill(ScheduleKind::kPbr, 3, {{1, "30"}, {2, "60"}});
  SendScheduleToOik(ws(), oik(), false, Connect(), ws().Day(ScheduleKind::kPbr), ScheduleKind::kPbr,
                    TransferSource::kImportSource, entry);
  EXPECT_EQ(ComparisonSummary(ReadDayFromOik(ws(), oik(), ScheduleKind::kPbr)), "Совпадает с ОИК");
  // The next day went to another object; the first keeps its own.
  DaySchedule& day = ws().Day(ScheduleKind::kPbr);
  const std::string first_date = day.DateText();
  day.SetDateText("16.03.2007");
  TableAddrEntry other = entry;
  other.fields[TableAddrEntry::kPbrAddress] = "8:8:2";
  SendScheduleToOik(ws(), oik(), false, Connect(), day, ScheduleKind::kPbr,
                    TransferSource::kImportSource, other);
  day.SetDateText(first_date);
  EXPECT_EQ(ComparisonSummary(ReadDayFromOik(ws(), oik(), ScheduleKind::kPbr)), "Совпадает с ОИК");

  // Sent from the window, the same day goes to the options page's addresses.
  SendScheduleToOik(ws(), oik(), false, Connect(), ws().Day(ScheduleKind::kPbr), ScheduleKind::kPbr,
                    TransferSource::kEditorSource, 0);
  const auto series = ReadDayFromOik(ws(), oik(), ScheduleKind::kPbr);
  EXPECT_EQ(series.size(), 2u);  // column 3 has no address on the options page
  EXPECT_EQ(ComparisonSummary(series), "Совпадает с ОИК");
}

TEST_F(DayMinutesTest, AnOikThatFailsGivesARussianMessage) {
  ws().options.series[0].address = "1:1:1";
  Fill(ScheduleKind::kPbr, 1, {{1, "10"}});
  oik().RefuseConnections(kOikErrorUnreachable);
  EXPECT_THROW(
      {
        try {
          ReadDayFromOik(ws(), oik(), ScheduleKind::kPbr);
        } catch (const StoppingError& e) {
          EXPECT_STREQ(e.what(), "Не удалось соединиться с сервером ОИК");
          throw;
        }
      },
      StoppingError);
  oik().ClearFaults();
  ws().options.series[0].address = "1:x:1";
  EXPECT_THROW(ReadDayFromOik(ws(), oik(), ScheduleKind::kPbr), ConversionError);
  EXPECT_EQ(oik().open_connection_count(), 0u);
}

TEST(ComparisonSummary, CountsMinutesAndSeriesInRussian) {
  const auto with = [](std::vector<size_t> counts) {
    std::vector<SeriesComparison> series(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) series[i].differing.resize(counts[i]);
    return ComparisonSummary(series);
  };
  EXPECT_EQ(with({}), "Нет серий с адресом и значениями для сравнения");
  EXPECT_EQ(with({0, 0}), "Совпадает с ОИК");
  EXPECT_EQ(with({1}), "Расходится 1 минута в 1 серии");
  EXPECT_EQ(with({0, 37}), "Расходятся 37 минут в 1 серии");
  EXPECT_EQ(with({20, 1, 1}), "Расходятся 22 минуты в 3 сериях");
  EXPECT_EQ(with({11, 10}), "Расходится 21 минута в 2 сериях");
  EXPECT_EQ(with({111}), "Расходятся 111 минут в 1 серии");
}

TEST(DifferingMinutes, ComparesOnlyTheMinutesTheTransferFills) {
  DayMinutes sent;
  DayMinutes held;
  sent[0] = 1.0f;  // held equal
  held[0] = 1.0f;
  sent[1] = 2.0f;  // held missing
  sent[2] = 1e6f;  // within the margin of a rounding OIK
  held[2] = 1e6f + 0.5f;
  sent[3] = 3.0f;  // off by more than the margin
  held[3] = 3.01f;
  held[4] = 9.0f;  // the transfer leaves minute 4 alone
  EXPECT_EQ(DifferingMinutes(sent, held), (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace trelvo
