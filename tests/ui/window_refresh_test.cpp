// A change refreshes what it changed: a date picked on the PBR page redoes the
// PBR grid, not the PPBR grid.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QSignalSpy>

#include "core/schedule/day_file.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

struct WindowRefreshTest : testing::WindowFixture {};

TEST_F(WindowRefreshTest, ADatePickRedoesOnlyTheGridWhoseDayChanged) {
  Start("[CurrentDate]\ndate1=15.03.2007\ndate2=15.03.2007\n");
  DaySchedule next;
  next.Cell(1, 1) = "8";
  WriteDayFile(DayFileName(paths.default_data, "16.03.2007", ScheduleKind::kPbr), next,
               "16.03.2007");
  auto* pbr = Find<QTableView>("StringGrid1");
  auto* ppbr = Find<QTableView>("StringGrid2");
  QSignalSpy pbr_redone(pbr->model(), &QAbstractItemModel::dataChanged);
  QSignalSpy ppbr_redone(ppbr->model(), &QAbstractItemModel::dataChanged);

  pbr->setCurrentIndex(pbr->model()->index(0, 0));
  auto* picker = Find<QDateEdit>("DateTimePicker1");
  ASSERT_TRUE(picker->isVisible());
  picker->setDate(QDate(2007, 3, 16));
  QCoreApplication::processEvents();

  EXPECT_EQ(ws->Day(ScheduleKind::kPbr).Cell(1, 1), "8");
  EXPECT_EQ(pbr->model()->data(pbr->model()->index(1, 1)).toString(), "8");
  EXPECT_GE(pbr_redone.count(), 1);
  EXPECT_LE(pbr_redone.count(), 2);  // the date taken, then the new day loaded
  EXPECT_EQ(ppbr_redone.count(), 0);
}

}  // namespace
}  // namespace trelvo
