// The date control over cell (0,0): shown while picking, and the day switch it starts.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QPushButton>

#include "core/schedule/day_file.h"
#include "ui/schedule_page.h"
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
  // Types 7 into the first value, so that a day switch asks about it.
  void EditFirstValue() {
    QLineEdit* editor = OpenEditor(grid, 1, 1);
    ASSERT_NE(editor, nullptr);
    Type(editor, "7");
    Commit(editor);
  }
  void EditAndPick(const QDate& date) {
    EditFirstValue();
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

// Without Tahoma the font in use is wider: the date cell and the control over it
// still show the whole date, year included; a small font keeps the 61 pixels.
TEST_F(DateControlTest, TheDateCellShowsTheWholeDateInTheFontInUse) {
  auto* page = form->schedule_page(kPbr);
  for (const int points : {8, 11, 4}) {
    grid->setFont(QFont(QApplication::font().family(), points));
    picker->setFont(grid->font());
    page->FitColumns();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    ASSERT_TRUE(picker->isVisible());
    const int date_text = QFontMetrics(grid->font()).horizontalAdvance("15.03.2007");
    EXPECT_GE(grid->columnWidth(0), std::max(61, date_text)) << points << " pt";
    EXPECT_GE(picker->width(), picker->sizeHint().width()) << points << " pt";
    if (points == 4) {
      EXPECT_EQ(grid->columnWidth(0), 61);
    }
    grid->setCurrentIndex(grid->model()->index(1, 1));
  }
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

// A click on a day of the calendar sets the date on the press and again on the
// release: the day switch and its question come once, after the calendar closed.
TEST_F(DateControlTest, ACalendarPickAsksOnceAndCancelKeepsTheDay) {
  EditFirstValue();
  grid->setCurrentIndex(grid->model()->index(0, 0));
  ASSERT_TRUE(picker->isVisible());
  QCalendarWidget* calendar = picker->calendarWidget();
  calendar->window()->show();
  auto* days = calendar->findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  QModelIndex day_16;  // the first "16" is March's: the days of other months are 23… or …13
  for (int r = 1; r < days->model()->rowCount() && !day_16.isValid(); ++r) {
    for (int c = 0; c < days->model()->columnCount(); ++c) {
      if (days->model()->index(r, c).data().toString() == "16") day_16 = days->model()->index(r, c);
    }
  }
  ASSERT_TRUE(day_16.isValid());
  scripted.Answer(DialogButton::kCancel);
  QTest::mouseClick(days->viewport(), Qt::LeftButton, Qt::NoModifier,
                    days->visualRect(day_16).center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !scripted.questions.empty(); }, 1000));
  QTest::qWait(50);
  EXPECT_EQ(scripted.questions.size(), 1u);
  EXPECT_FALSE(calendar->window()->isVisible());
  EXPECT_EQ(picker->date(), QDate(2007, 3, 15));
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "15.03.2007");
  EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "7");
}

// A day typed moves the control on to the month; after "Отмена" the next click
// opens the control at the day again.
TEST_F(DateControlTest, TheControlOpensWithTheDaySelected) {
  EditFirstValue();
  scripted.Answer(DialogButton::kCancel);
  const QRect cell = grid->visualRect(grid->model()->index(0, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  ASSERT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->currentSection(), QDateTimeEdit::DaySection);
  QTest::keyClick(picker, Qt::Key_5);
  QCoreApplication::processEvents();
  ASSERT_EQ(scripted.questions.size(), 1u);
  EXPECT_FALSE(picker->isVisible());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  ASSERT_TRUE(picker->isVisible());
  EXPECT_EQ(picker->currentSection(), QDateTimeEdit::DaySection);
  EXPECT_EQ(picker->date(), QDate(2007, 3, 15));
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
