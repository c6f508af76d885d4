// Keys typed into a schedule cell right after a click reach the cell, every one
// of them, whichever cell was current and however fast they come. The keys go to
// the window as the platform delivers them, to whatever widget has the focus.
#include <gtest/gtest.h>

#include "typing_cases.h"
#include "window_fixture.h"

namespace trelvo {
namespace {

using testing::kTypedColumn;
using testing::kTypedRow;
using testing::kTypingCases;
using testing::TypingCase;

struct TypingAfterClickTest : testing::WindowFixture, ::testing::WithParamInterface<TypingCase> {};

TEST_P(TypingAfterClickTest, EveryKeyReachesTheCell) {
  const TypingCase& c = GetParam();
  Start("[CurrentDate]\ndate1=15.03.2007\n");
  ws->decimal_separator = ',';
  ws->Day(ScheduleKind::kPbr).Cell(kTypedColumn, kTypedRow) = c.value_before;
  ws->Changed();
  auto* grid = Find<QTableView>("StringGrid1");
  const QModelIndex cell = grid->model()->index(kTypedRow, kTypedColumn);
  grid->setCurrentIndex(c.clicked_cell_is_current ? cell : grid->model()->index(5, 2));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    grid->visualRect(cell).center());
  QWindow* window = form->windowHandle();
  for (const char key : {'1', '2', '3', '4'}) {
    QTest::keyClick(window, key);
    if (c.gap_ms > 0) QTest::qWait(c.gap_ms);
  }
  // Whatever the click started has had time to happen before Enter.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  QTest::keyClick(window, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(ws->Day(ScheduleKind::kPbr).Cell(kTypedColumn, kTypedRow), "1234");
  EXPECT_EQ(grid->currentIndex(), cell);
}

INSTANTIATE_TEST_SUITE_P(Cells, TypingAfterClickTest, ::testing::ValuesIn(kTypingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvo
