// The writer of imported days on its own, as an import of any format uses it.
#include "import/imported_day_writer.h"

#include <gtest/gtest.h>

#include "core/platform/file_io.h"
#include "core/schedule/day_store.h"
#include "core/startup_shutdown.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

using testing::WorkstationFixture;
constexpr auto kPpbr = ScheduleKind::kPpbr;

struct ImportedDayWriterTest : ::testing::Test, WorkstationFixture {
  void SetUp() override {
    box.WriteCp1251("trelvo.ini", "[CurrentDate]\ndate1=15.03.2007\ndate2=15.03.2007\n");
    StartUp(*ws);
  }
};

TEST_F(ImportedDayWriterTest, WritesSavesAndBringsTheStoredDayBackAfterAStop) {
  ws->SetSaveEnabled(true);  // the operator's own change, unsaved
  {
    ImportedDayWriter writer(*ws, kPpbr, nullptr);
    EXPECT_TRUE(ws->store.import_in_progress);
    ASSERT_EQ(writer.SwitchTo({2007, 3, 16, 0, 0, 0}), DaySwitch::kSwitched);
    EXPECT_EQ(writer.TargetDateText(), "16.03.2007");
    writer.PutCell(2, 1, "55");
    writer.SaveTargetDay();
    const std::string stored = DayFilePath(*ws, "16.03.2007", kPpbr);
    ASSERT_TRUE(FileExists(stored));

    // Points written after the save and then a stop: the day is the stored one again.
    writer.ClearTargetDay();
    writer.PutCell(2, 1, "99");
    writer.RestoreAfterStop();
    EXPECT_EQ(ws->Day(kPpbr).Cell(2, 1), "55");
  }
  EXPECT_FALSE(ws->store.import_in_progress);
  // "Сохранить" stays lit for the change made before the import.
  EXPECT_TRUE(ws->save_enabled());
}

}  // namespace
}  // namespace trelvo
