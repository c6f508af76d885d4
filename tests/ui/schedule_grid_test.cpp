// The PBR and PPBR grids: key rules, edits, refresh from the store, drawing.
#include "ui/schedule_grid.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QImage>
#include <QPushButton>

#include "core/schedule/day_store.h"
#include "ui/day_schedule_model.h"
#include "ui/schedule_page.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

using testing::WindowFixture;
constexpr auto kPbr = ScheduleKind::kPbr;
constexpr auto kPpbr = ScheduleKind::kPpbr;

// Both dates are fixed, so the shown day is 15.03.2007, the date named in the clear question.
constexpr const char* kIni = "[CurrentDate]\ndate1=15.03.2007\ndate2=15.03.2007\n";

struct ScheduleGridTest : WindowFixture {
  QTableView* grid = nullptr;
  QPushButton* save = nullptr;
  void SetUp() override {
    WindowFixture::SetUp();
    Start(kIni);
    grid = Find<QTableView>("StringGrid1");
    save = Find<QPushButton>("BitBtn1");
  }
  // Types into a cell and commits with Enter; returns what the day holds then.
  std::string TypeIntoCell(int row, int column, const QString& keys) {
    QLineEdit* editor = OpenEditor(grid, row, column);
    if (!editor) return "<no editor>";
    Type(editor, keys);
    Commit(editor);
    // The day's Cell takes the column before the row, the reverse of the grid's index.
    return ws->Day(kPbr).Cell(column, row);
  }
};

TEST_F(ScheduleGridTest, ValueCellsTakeDigitsAndOneDecimalSeparator) {
  // With ',' as separator, a typed '.' becomes ',' and a second separator is dropped, so "12,5."
  // gives "12,5".
  ws->decimal_separator = ',';
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(TypeIntoCell(3, 1, "12,5."), "12,5");
  EXPECT_TRUE(save->isEnabled());
  EXPECT_TRUE(ws->store.day_edited);
  EXPECT_EQ(TypeIntoCell(4, 2, "."), ",");
  // The minus sign, letters and spaces are dropped, leaving "7".
  EXPECT_EQ(TypeIntoCell(5, 3, "-7а b"), "7");
  ws->decimal_separator = '.';  // as after a mail import
  // With '.' as separator, a typed ',' becomes '.', so "3,25" gives "3.25".
  EXPECT_EQ(TypeIntoCell(6, 4, "3,25"), "3.25");
}

TEST_F(ScheduleGridTest, LabelsAndHeadingsCannotBeTyped) {
  // Row 0 holds headings and column 0 holds time labels. A key there changes nothing and opens no
  // editor.
  for (auto [row, column] : {std::pair{0, 2}, std::pair{7, 0}}) {
    const std::string before = ws->Day(kPbr).Cell(column, row);
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_1);
    QCoreApplication::processEvents();
    EXPECT_EQ(ws->Day(kPbr).Cell(column, row), before);
    EXPECT_EQ(OpenEditorOf(grid), nullptr);
  }
  EXPECT_FALSE(save->isEnabled());
}

// Delete and Backspace on a selected value cell clear it, as in a spreadsheet;
// labels and headings stay.
TEST_F(ScheduleGridTest, DeleteAndBackspaceClearTheSelectedCell) {
  // Keys go to the window handle, so the window must be active for the focused grid to receive
  // them.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    // Each round resets the cell and clears day_edited, so each key must set them again. Changed()
    // pushes the value into the grid.
    ws->Day(kPbr).Cell(2, 4) = "12,5";
    ws->store.day_edited = false;
    ws->Changed();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(4, 2));
    QTest::keyClick(form->windowHandle(), key);
    QCoreApplication::processEvents();
    EXPECT_EQ(ws->Day(kPbr).Cell(2, 4), "") << key;
    EXPECT_TRUE(ws->store.day_edited) << key;
    EXPECT_TRUE(save->isEnabled()) << key;
    // If the key opened an editor, Escape closes it so the next cell can be selected.
    if (QLineEdit* editor = OpenEditorOf(grid)) QTest::keyClick(editor, Qt::Key_Escape);
    // Heading row 0 and label column 0 keep their text under the same keys.
    for (auto [row, column] : {std::pair{0, 1}, std::pair{3, 0}}) {
      const std::string label = ws->Day(kPbr).Cell(column, row);
      grid->setCurrentIndex(grid->model()->index(row, column));
      QTest::keyClick(form->windowHandle(), key);
      EXPECT_EQ(ws->Day(kPbr).Cell(column, row), label) << key;
    }
  }
}

TEST_F(ScheduleGridTest, GridFollowsTheStoreAndClearEmptiesTheShownDay) {
  // An import writes into the store; the grid shows it without being told the cell.
  ws->Day(kPbr).Cell(2, 10) = "42,5";
  ws->Changed();
  EXPECT_EQ(grid->model()->index(10, 2).data().toString(), "42,5");

  ws->Day(kPpbr).Cell(1, 1) = "9";
  auto* clear = grid->findChild<QAction*>("N1");
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->text(), "Очистить");
  // The clear action asks first. Yes empties only the values of the shown day, keeps labels such
  // as "4:30", and turns Save on.
  scripted.Answer(DialogButton::kYes);
  clear->trigger();
  ASSERT_EQ(scripted.questions.size(), 1u);
  EXPECT_EQ(scripted.questions[0].text, "Очистить график за 15.03.2007?");
  EXPECT_EQ(grid->model()->index(10, 2).data().toString(), "");
  EXPECT_EQ(ws->Day(kPpbr).Cell(1, 1), "9");  // only the day of the page shown
  EXPECT_EQ(grid->model()->index(10, 0).data().toString(), "4:30");
  EXPECT_TRUE(save->isEnabled());
}

TEST_F(ScheduleGridTest, ColumnsFitTheirTextsAfterAnEdit) {
  // The label column is at least 61 wide, and value columns start at 69.
  const int label_column = grid->columnWidth(0);
  EXPECT_GE(label_column, 61);
  EXPECT_EQ(grid->columnWidth(1), 69);  // 60 + grid line + 8
  // A 24-character value widens only its own column. The other columns keep their widths.
  TypeIntoCell(2, 3, "123456789012345678901234");
  EXPECT_GT(grid->columnWidth(3), 69);
  EXPECT_EQ(grid->columnWidth(2), 69);
  EXPECT_EQ(grid->columnWidth(0), label_column);
}

TEST_F(ScheduleGridTest, CellsArePaintedInTheProgramsColours) {
  // Focus and the current index are cleared so no highlight covers the sampled pixels.
  grid->clearFocus();
  grid->setCurrentIndex({});
  const QImage image = grid->viewport()->grab().toImage();
  // Samples halfway down a cell, either at its left edge where the frame is drawn, or 5 pixels in
  // where the fill is.
  auto pixel = [&](int row, int column, bool at_left_edge) {
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    return image.pixelColor(at_left_edge ? r.left() : r.left() + 5, r.top() + r.height() / 2);
  };
  EXPECT_EQ(pixel(1, 1, false), ui::kOddRowColour);                      // odd rows light yellow
  EXPECT_EQ(pixel(2, 1, false), grid->palette().color(QPalette::Base));  // even rows plain
  EXPECT_EQ(pixel(3, 0, true), ui::kFrameColour);  // a dark frame around the time labels
  EXPECT_EQ(pixel(3, 0, false), ui::kOddRowColour);
  EXPECT_EQ(pixel(4, 0, false), grid->palette().color(QPalette::Base));
}

}  // namespace
}  // namespace trelvo
