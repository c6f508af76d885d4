// The date control over cell (0,0): shown while picking, and the day switch it starts.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QPushButton>

#include "core/schedule/day_file.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

using testing::WindowFixture;
constexpr auto kPbr = ScheduleKind::kPbr;

struct DateControlTest : WindowFixture {
  QTableView* grid = nullptr;
  QDateEdit* picker = nullptr;
  void SetUp() override {
    WindowFixture::SetUp();
    Start("[CurrentDate]\ndate1=15.03.2007\ndate2=15.03.2007\n[Checked]\nRes=0\n");
    grid = Find<QTableView>("StringGrid1");
    picker = Find<QDateEdit>("DateTimePicker1");
    DaySchedule next;
    next.Cell(1, 1) = "8";
    WriteDayFile(DayFileName(paths.default_data, "16.03.2007", kPbr), next, "16.03.2007");
  }
  void EditAndPick(const QDate& date) {
    QLineEdit* editor = OpenEditor(grid, 1, 1);
    ASSERT_NE(editor, nullptr);
    Type(editor, "7");
    Commit(editor);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    ASSERT_TRUE(picker->isVisible());
    picker->setDate(date);  // one pick in the calendar
    QCoreApplication::processEvents();
  }
  std::string SavedFirstValue(const char* date) {
    const std::string path = DayFileName(paths.default_data, date, kPbr);
    if (!box.ReadFile(path.substr(box.dir().size())).size()) return "<no file>";
    DaySchedule day;
    ReadDayFile(path, day, ',');
    return day.Cell(1, 1);
  }
};

TEST_F(DateControlTest, SelectingTheDateCellShowsTheControlOverIt) {
  // Reaching the grid by the keyboard is not choosing the date cell.
  grid->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(ws->save_enabled());
  EXPECT_EQ(picker->date(), QDate(2007, 3, 15));
  grid->setCurrentIndex(grid->model()->index(0, 0));
  ASSERT_TRUE(picker->isVisible());
  const QRect cell = grid->visualRect(grid->model()->index(0, 0));
  EXPECT_EQ(picker->geometry(),
            QRect(cell.left() + 2, cell.top() + 2, cell.width() + 1, cell.height()));
  EXPECT_EQ(grid->rowHeight(0), picker->sizeHint().height());
  EXPECT_EQ(grid->rowHeight(1), 17);
}

TEST_F(DateControlTest, PickingADaySavesTheEditedDayWhenAnsweredYes) {
  scripted.Answer(DialogButton::kYes);
  EditAndPick(QDate(2007, 3, 16));
  ASSERT_EQ(scripted.questions.size(), 1u);
  EXPECT_EQ(scripted.questions[0].text, "Сохранить изменения за 15.03.2007 ?");
  EXPECT_EQ(scripted.questions[0].buttons, DialogButtons::kYesNoCancel);
  EXPECT_EQ(SavedFirstValue("15.03.2007"), "7");
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "16.03.2007");
  EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "8");  // the new day's file
  EXPECT_EQ(ws->settings().ReadText("CurrentDate", "date1"), "15.03.2007");
}

TEST_F(DateControlTest, CancelKeepsTheDayAndPutsTheDateBack) {
  scripted.Answer(DialogButton::kCancel);
  EditAndPick(QDate(2007, 3, 16));
  ASSERT_EQ(scripted.questions.size(), 1u);
  EXPECT_EQ(picker->date(), QDate(2007, 3, 15));
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "15.03.2007");
  EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "7");
  EXPECT_EQ(SavedFirstValue("15.03.2007"), "<no file>");
  // A click on the date cell opens the control again for another choice.
  EXPECT_FALSE(picker->isVisible());
  const QRect cell = grid->visualRect(grid->model()->index(0, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_TRUE(picker->isVisible());
}

TEST_F(DateControlTest, NoSwitchesWithoutSaving) {
  scripted.Answer(DialogButton::kNo);
  EditAndPick(QDate(2007, 3, 16));
  EXPECT_EQ(SavedFirstValue("15.03.2007"), "<no file>");
  EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "8");
  EXPECT_FALSE(ws->store.day_edited);
}

}  // namespace
}  // namespace trelvo
