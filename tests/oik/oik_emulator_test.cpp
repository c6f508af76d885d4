/*
 * Tests the OIK emulator through the same calls a client makes, using a test clock fixed at
 * 15.03.2007 9:05:30. Each fixture test gets an in-memory store and one open connection. Values go
 * in either as stored values by text time (tmcSetAnalog) or as forecasts by Utime
 * (tmcPerspPutAnalogs). They are read back per minute (tmcAnalog) or as hourly records
 * (tmcTakeRetroTit). Faults are injected with RefusePuts*, RefuseConnections and
 * LeaveTimeRequestsUnanswered, and each injected code is then seen through tmcGetLastError. The
 * last tests cover PutScheduleValue's choice between stored and forecast, and an OikStore file
 * that is reopened or cannot be opened.
 */
#include "oik/oik_emulator.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "oik/put_schedule_value.h"
#include "support/sandbox.h"
#include "support/test_operator.h"

namespace trelvo {
namespace {

using testing::Sandbox;
using testing::TestClock;

// The address that almost every test writes to and reads from.
constexpr TitAddress kTit{1, 2, 3};

// Builds a Utime for a day of March 2007. The result of ToUtime is dereferenced unchecked, so
// callers must pass only dates that ToUtime accepts.
Utime At(int day, int hour, int minute, int second = 0) {
  return *ToUtime(DateTime{2007, 3, day, hour, minute, second});
}

class EmulatorTest : public ::testing::Test {
 protected:
  TestClock clock_{DateTime{2007, 3, 15, 9, 5, 30}};
  // Members initialise in declaration order, so clock_ already exists when the emulator is given
  // it. The connection below is opened only after both exist.
  OikEmulator oik_{":memory:", clock_};
  // The connection is opened while the fixture is constructed; the first test asserts that its id
  // is positive.
  int32_t id_ = oik_.tmcConnect("server", kOikClientTag);
};

TEST_F(EmulatorTest, AnswersStoredThenForecastThenNoValue) {
  ASSERT_GT(id_, 0);
  const float forecast = 5;
  ASSERT_EQ(oik_.tmcPerspPutAnalogs(id_, At(15, 10, 0), {&kTit, 1}, {&forecast, 1}), 1);
  ASSERT_EQ(oik_.tmcPerspPutAnalogs(id_, At(15, 11, 0), {&kTit, 1}, {&forecast, 1}), 1);
  // tmcSetAnalog takes its time as text, so the Utime is formatted first. The 10:00 minute now
  // holds both a forecast and a stored value.
  ASSERT_EQ(oik_.tmcSetAnalog(id_, kTit, 7.5f, oik_.Utime2Str(At(15, 10, 0))), 1);

  EXPECT_EQ(oik_.tmcAnalog(id_, kTit, "15.03.2007 10:00:00"), 7.5f);  // stored wins
  EXPECT_EQ(oik_.tmcAnalog(id_, kTit, "15.03.2007 11:00:00"), 5.0f);  // forecast only
  // 12:00 has neither a stored value nor a forecast, so the read gives the marker instead of
  // failing. An unknown address at 42 gives the same marker.
  EXPECT_EQ(oik_.tmcAnalog(id_, kTit, "15.03.2007 12:00:00"), kNoValueMarker);
  EXPECT_EQ(oik_.tmcAnalog(id_, TitAddress{1, 2, 4}, "15.03.2007 10:00:00"), kNoValueMarker);
  // Seconds fall into their minute; the date alone is midnight.
  EXPECT_EQ(oik_.tmcAnalog(id_, kTit, "15.03.2007 10:00:59"), 7.5f);
  ASSERT_EQ(oik_.tmcSetAnalog(id_, kTit, 1.0f, oik_.Utime2Str(At(15, 0, 0))), 1);
  // The stored value at 0:00 is found by the date-only text, which is read as midnight.
  EXPECT_EQ(oik_.tmcAnalog(id_, kTit, "15.03.2007"), 1.0f);
  // Putting NoValueMarker takes the stored value away again.
  ASSERT_EQ(oik_.tmcSetAnalog(id_, kTit, kNoValueMarker, oik_.Utime2Str(At(15, 10, 0))), 1);
  // Clearing the stored value uncovers the 10:00 forecast again, so stored values and forecasts
  // are kept apart.
  EXPECT_EQ(oik_.tmcAnalog(id_, kTit, "15.03.2007 10:00:00"), 5.0f);
}

TEST_F(EmulatorTest, HourlyRecordsAreTheValuesHeldAtWholeHours) {
  const float forecast = 9;
  ASSERT_EQ(oik_.tmcSetAnalog(id_, kTit, 10, "15.03.2007 0:00:00"), 1);
  ASSERT_EQ(oik_.tmcSetAnalog(id_, kTit, 12, "15.03.2007 2:00:00"), 1);
  // A value at 1:30 does not fill the 1:00 record, which stays unusable. Only the value at the
  // whole hour counts.
  ASSERT_EQ(oik_.tmcSetAnalog(id_, kTit, 99, "15.03.2007 1:30:00"), 1);  // not a whole hour
  ASSERT_EQ(oik_.tmcPerspPutAnalogs(id_, At(15, 3, 0), {&kTit, 1}, {&forecast, 1}), 1);

  std::array<RetroRecord, 5> records;
  // With a count of 4 the call fills five records, 0:00 through 4:00. The four-record array
  // further down is refused with kOikErrorBadArgument, so the buffer must hold one record more
  // than the count.
  ASSERT_EQ(oik_.tmcTakeRetroTit(id_, kTit, At(15, 0, 0), 4, 3600, records), 1);
  EXPECT_EQ(records[0].value, 10);
  EXPECT_EQ(records[0].flags, 0);
  EXPECT_EQ(records[1].flags, kRetroUnusable);
  EXPECT_EQ(records[2].value, 12);
  EXPECT_EQ(records[3].value, 9);  // a forecast is what the OIK holds for a later hour
  EXPECT_EQ(records[3].flags, 0);
  EXPECT_EQ(records[4].flags, kRetroUnusable);

  std::array<RetroRecord, 4> too_few;
  EXPECT_EQ(oik_.tmcTakeRetroTit(id_, kTit, At(15, 0, 0), 4, 3600, too_few), 0);
  EXPECT_EQ(oik_.tmcGetLastError(), kOikErrorBadArgument);
}

TEST_F(EmulatorTest, ConvertsTimesAndTellsTheClocksNow) {
  EXPECT_EQ(oik_.uxtime(), At(15, 9, 5, 30));
  // Seconds may be left out of the text, and they then default to zero.
  EXPECT_EQ(oik_.String2Utime("15.03.2007 9:05"), At(15, 9, 5));
  EXPECT_EQ(oik_.String2Utime("15.03.2007 9:05:30"), At(15, 9, 5, 30));
  EXPECT_EQ(oik_.Utime2Str(At(15, 9, 5, 30)), "15.03.2007 9:05:30");
  EXPECT_EQ(oik_.Utime2Str(At(15, 23, 59, 1)), "15.03.2007 23:59:01");
  // A round trip through text keeps every second, shown here on the last second of the month.
  EXPECT_EQ(oik_.String2Utime(oik_.Utime2Str(At(31, 23, 59, 59))), At(31, 23, 59, 59));
  // Text that cannot be read gives 0. The epoch also converts to 0, as the check at 83 shows.
  EXPECT_EQ(oik_.String2Utime("вчера"), 0u);
  EXPECT_EQ(oik_.String2Utime("01.01.1960 0:00"), 0u);  // before the Utime range
  EXPECT_EQ(ToUtime(DateTime{1970, 1, 1, 0, 0, 0}), 0u);

  std::string server_time;
  // The server time is the test clock's now, written in the Utime2Str format.
  ASSERT_EQ(oik_.tmcSystemTime(id_, &server_time), 1);
  EXPECT_EQ(server_time, "15.03.2007 9:05:30");
}

TEST_F(EmulatorTest, RefusesCallsOnAConnectionItDoesNotKnow) {
  oik_.tmcDisconnect(id_);
  // Disconnecting removes the connection from the emulator's count.
  EXPECT_EQ(oik_.open_connection_count(), 0u);
  EXPECT_EQ(oik_.tmcSetAnalog(id_, kTit, 1, "15.03.2007 9:00:00"), 0);
  EXPECT_EQ(oik_.tmcGetLastError(), kOikErrorNoConnection);
  std::string server_time;
  // 12345 was never handed out, so the call fails as if the connection were closed.
  EXPECT_EQ(oik_.tmcSystemTime(12345, &server_time), 0);
  EXPECT_EQ(oik_.tmcAnalog(12345, kTit, "15.03.2007"), kNoValueMarker);
  // An empty server name fails with a negative id and kOikErrorUnreachable, not
  // kOikErrorNoConnection.
  EXPECT_LT(oik_.tmcConnect("", kOikClientTag), 0);  // no server name
  EXPECT_EQ(oik_.tmcGetLastError(), kOikErrorUnreachable);
  // This opens a fresh, valid connection, so the failure comes only from the impossible date
  // 31.02.
  EXPECT_EQ(oik_.tmcSetAnalog(oik_.tmcConnect("server", kOikClientTag), kTit, 1, "31.02.2007"), 0);
  EXPECT_EQ(oik_.tmcGetLastError(), kOikErrorBadArgument);
}

TEST_F(EmulatorTest, FailsOnCueWithTheGivenCode) {
  // Refusing puts to one address fails both put calls on kTit with code 4001, while address 9:9:9
  // is still accepted.
  oik_.RefusePutsTo(kTit, 4001);
  EXPECT_EQ(oik_.tmcSetAnalog(id_, kTit, 1, "15.03.2007 9:00:00"), 0);
  EXPECT_EQ(oik_.tmcGetLastError(), 4001u);
  const float value = 2;
  EXPECT_EQ(oik_.tmcPerspPutAnalogs(id_, At(15, 10, 0), {&kTit, 1}, {&value, 1}), 0);
  EXPECT_EQ(oik_.tmcSetAnalog(id_, TitAddress{9, 9, 9}, 1, "15.03.2007 9:00:00"), 1);

  oik_.ClearFaults();
  // ClearFaults lifts the refusal of kTit first. RefusePutsFrom counts puts as puts_made does, so
  // the next put (number p+1) succeeds and every put from number p+2 fails, whatever its address.
  oik_.RefusePutsFrom(oik_.puts_made() + 2, 4002);
  EXPECT_EQ(oik_.tmcSetAnalog(id_, kTit, 1, "15.03.2007 9:00:00"), 1);
  EXPECT_EQ(oik_.tmcSetAnalog(id_, kTit, 1, "15.03.2007 9:01:00"), 0);
  EXPECT_EQ(oik_.tmcSetAnalog(id_, TitAddress{9, 9, 9}, 1, "15.03.2007 9:02:00"), 0);
  EXPECT_EQ(oik_.tmcGetLastError(), 4002u);

  oik_.LeaveTimeRequestsUnanswered();
  // An unanswered time request fails with kOikErrorTimeout, and nothing is written to the output.
  EXPECT_EQ(oik_.tmcSystemTime(id_, nullptr), 0);
  EXPECT_EQ(oik_.tmcGetLastError(), kOikErrorTimeout);
  oik_.RefuseConnections(4003);
  EXPECT_LT(oik_.tmcConnect("server", kOikClientTag), 0);
  EXPECT_EQ(oik_.tmcGetLastError(), 4003u);
}

TEST(PutScheduleValue, StoresUpToTheCurrentMinuteAndForecastsAfterIt) {
  TestClock clock(DateTime{2007, 3, 15, 9, 5, 30});
  OikEmulator oik(":memory:", clock);
  const int32_t id = oik.tmcConnect("server", kOikClientTag);
  // The clock is at 9:05:30, so minute 9:05 is the current minute and is put as a stored value.
  // 9:06 becomes a forecast, and a minute of the day before is stored.
  ASSERT_TRUE(PutScheduleValue(oik, id, kTit, At(15, 9, 5), 1));
  ASSERT_TRUE(PutScheduleValue(oik, id, kTit, At(15, 9, 6), 2));
  ASSERT_TRUE(PutScheduleValue(oik, id, kTit, At(14, 23, 0), 3));
  // The store is keyed by minute number, which is the Utime divided by 60.
  const auto now = oik.Store().Read(kTit, At(15, 9, 5) / 60);
  EXPECT_EQ(now.stored, 1.0f);
  EXPECT_FALSE(now.forecast);
  const auto next = oik.Store().Read(kTit, At(15, 9, 6) / 60);
  EXPECT_FALSE(next.stored);
  EXPECT_EQ(next.forecast, 2.0f);
  EXPECT_EQ(oik.Store().Read(kTit, At(14, 23, 0) / 60).stored, 3.0f);

  // A future "no value" is not sent at all and counts as done.
  const int puts = oik.puts_made();
  // A no-value marker for a later minute is not sent and still reports success, so puts_made does
  // not change.
  EXPECT_TRUE(PutScheduleValue(oik, id, kTit, At(15, 12, 0), kNoValueMarker));
  EXPECT_EQ(oik.puts_made(), puts);

  oik.RefusePutsTo(kTit, 77);
  // With kTit refused, both the stored path (9:00) and the forecast path (10:00) report failure,
  // and the refusal code stays in tmcGetLastError.
  EXPECT_FALSE(PutScheduleValue(oik, id, kTit, At(15, 9, 0), 1));
  EXPECT_FALSE(PutScheduleValue(oik, id, kTit, At(15, 10, 0), 1));
  EXPECT_EQ(oik.tmcGetLastError(), 77u);
}

TEST(OikStore, KeepsValuesOnDiskForTheNextOpening) {
  Sandbox box;
  const std::string path = box.Path("trelvo.oik.sqlite");
  TestClock clock;
  {
    OikEmulator oik(path, clock);
    const int32_t id = oik.tmcConnect("server", kOikClientTag);
    // Writes 100 minutes from 0:00 to 1:39, each holding its own minute index as the value.
    for (int m = 0; m < 100; ++m)
      ASSERT_EQ(oik.tmcSetAnalog(id, kTit, static_cast<float>(m), oik.Utime2Str(At(15, 0, m))), 1);
    // Another opening of the store sees the batch once the connection reads or commits.
    ASSERT_TRUE(oik.CommitPuts(id));
    // A second OikStore opened on the same file must see every row after CommitPuts, and ReadRange
    // covers both of its end minutes.
    OikStore other(path, OikStore::Opening::kOpenExisting);
    EXPECT_EQ(other.ReadRange(kTit, At(15, 0, 0) / 60, At(15, 23, 59) / 60).size(), 100u);
    oik.tmcDisconnect(id);
  }
  OikEmulator again(path, clock);
  const int32_t id = again.tmcConnect("server", kOikClientTag);
  // A new emulator on the same file reads the last minute, 1:39, as 99.
  EXPECT_EQ(again.tmcAnalog(id, kTit, "15.03.2007 1:39:00"), 99.0f);
  // kOpenExisting on a file that does not exist throws OikStoreError.
  EXPECT_THROW(OikStore(box.Path("missing.oik.sqlite"), OikStore::Opening::kOpenExisting),
               OikStoreError);
}

// Neither a path in a missing directory nor a file of 4096 'x' bytes is accepted as a store. The
// emulator is still constructed; the failure shows only at tmcConnect, as kOikErrorUnreachable,
// and last_store_message names the path.
TEST(OikStore, AStoreThatCannotBeOpenedRefusesTheConnection) {
  Sandbox box;
  box.WriteFile("not-a-store.oik.sqlite", std::string(4096, 'x'));
  TestClock clock;
  for (const std::string& path :
       {box.Path("no/such/dir/trelvo.oik.sqlite"), box.Path("not-a-store.oik.sqlite")}) {
    OikEmulator oik(path, clock);
    EXPECT_LT(oik.tmcConnect("server", kOikClientTag), 0) << path;
    EXPECT_EQ(oik.tmcGetLastError(), kOikErrorUnreachable);
    EXPECT_NE(oik.last_store_message().find(path), std::string::npos) << oik.last_store_message();
  }
}

}  // namespace
}  // namespace trelvo
