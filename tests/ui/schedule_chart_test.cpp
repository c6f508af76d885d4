// The chart under the schedule grids: its toggle kept across a restart, its
// curve following the grid, and "Что в ОИК" over the installation's emulator.
#include "ui/schedule_chart.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/schedule/schedule_minutes.h"
#include "ui/schedule_grid.h"
#include "ui/schedule_page.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

using testing::WindowFixture;

class ScheduleChartTest : public WindowFixture {
 protected:
  ui::SchedulePage* Page(ScheduleKind kind) { return form->schedule_page(kind); }

  void TypeInto(int row, int column, const QString& text) {
    QLineEdit* editor = OpenEditor(Page(ScheduleKind::kPbr)->grid(), row, column);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    Type(editor, text);
    Commit(editor);
  }
};

TEST_F(ScheduleChartTest, TheToggleSurvivesARestartThroughTheSettingsFile) {
  Start();
  auto* pbr = Page(ScheduleKind::kPbr);
  auto* ppbr = Page(ScheduleKind::kPpbr);
  EXPECT_FALSE(pbr->chart()->isVisible());
  EXPECT_FALSE(pbr->oik_button()->isVisible());

  QTest::mouseClick(pbr->chart_toggle(), Qt::LeftButton);
  EXPECT_TRUE(pbr->chart()->isVisible());
  EXPECT_TRUE(pbr->oik_button()->isVisible());
  EXPECT_TRUE(ppbr->chart_toggle()->isChecked());  // one setting for both pages
  EXPECT_NE(box.ReadCp1251("trelvo.ini").find("Chart=1"), std::string::npos);

  Start();
  EXPECT_TRUE(Page(ScheduleKind::kPbr)->chart_toggle()->isChecked());
  EXPECT_TRUE(Page(ScheduleKind::kPbr)->chart()->isVisible());
  QTest::mouseClick(Page(ScheduleKind::kPbr)->chart_toggle(), Qt::LeftButton);
  Start();
  EXPECT_FALSE(Page(ScheduleKind::kPbr)->chart_toggle()->isChecked());
  EXPECT_FALSE(Page(ScheduleKind::kPbr)->chart()->isVisible());
}

TEST_F(ScheduleChartTest, TheCurveFollowsTheCellsAsTheyAreTyped) {
  Start("[WindowProperties]\nChart=1\n");
  TypeInto(1, 2, "10");
  TypeInto(3, 2, "70");
  const DayMinutes& curve = Page(ScheduleKind::kPbr)->chart()->series_minutes(1);
  EXPECT_EQ(curve, FillDayMinutes(ColumnPoints(ws->Day(ScheduleKind::kPbr), 2, ',')));
  EXPECT_EQ(curve[30], 40.0f);  // the 60-minute ramp across the empty row
  EXPECT_FALSE(curve[61].has_value());
}

TEST_F(ScheduleChartTest, WhatTheOikHoldsIsComparedWithTheGrid) {
  Start(
      "[WindowProperties]\nChart=1\n[Server]\nName=oik-server\n"
      "[Address]\nSeries1=1:10:1\nSeries2=1:10:2\n");
  TypeInto(1, 1, "10");
  TypeInto(2, 1, "40");
  QTest::mouseClick(Find<QPushButton>("BitBtn2"), Qt::LeftButton);  // send the day
  ASSERT_TRUE(scripted.errors.empty());
  TypeInto(2, 1, "70");  // changed after the send: minutes 1…30 differ

  auto* page = Page(ScheduleKind::kPbr);
  QTest::mouseClick(page->oik_button(), Qt::LeftButton);
  EXPECT_TRUE(page->chart()->showing_held());
  EXPECT_EQ(page->oik_summary()->text(), "Расходятся 30 минут в 1 серии");
  EXPECT_EQ(page->chart()->MinuteText(15), "0:15\nГрафик 1: 40, в ОИК 25");
  // An edit that puts the grid back is compared at once, without reading again.
  TypeInto(2, 1, "40");
  EXPECT_EQ(page->oik_summary()->text(), "Совпадает с ОИК");
  QTest::mouseClick(page->oik_button(), Qt::LeftButton);
  EXPECT_FALSE(page->chart()->showing_held());
  EXPECT_TRUE(page->oik_summary()->text().isEmpty());

  // An OIK that cannot be reached is a message, and the button stays up.
  ws->options.server_name.clear();
  QTest::mouseClick(page->oik_button(), Qt::LeftButton);
  ASSERT_EQ(scripted.errors.size(), 1u);
  EXPECT_EQ(scripted.errors[0], "Не удалось соединиться с сервером ОИК.");
  EXPECT_FALSE(page->oik_button()->isChecked());
  EXPECT_FALSE(page->chart()->showing_held());
}

}  // namespace
}  // namespace trelvo
