// Keys typed into a schedule cell right after a click reach the cell, every one
// of them, whichever cell was current and however fast they come. The keys go to
// the window as the platform delivers them, to whatever widget has the focus.
#include "typing_after_click.h"

namespace trelvo {
namespace {

using TypingAfterClickTest = testing::TypingAfterClickFixture;

TEST_P(TypingAfterClickTest, EveryKeyReachesTheCell) {
  Prepare();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    grid->visualRect(cell).center());
  QWindow* window = form->windowHandle();
  for (const char* key = testing::kTypedKeys; *key; ++key) {
    QTest::keyClick(window, *key);
    if (GetParam().gap_ms > 0) QTest::qWait(GetParam().gap_ms);
  }
  WaitOutTheClick();
  QTest::keyClick(window, Qt::Key_Return);
  QCoreApplication::processEvents();
  ExpectEveryKeyTyped();
}

INSTANTIATE_TEST_SUITE_P(Cells, TypingAfterClickTest, ::testing::ValuesIn(testing::kTypingCases),
                         TypingAfterClickTest::CaseName);

}  // namespace
}  // namespace trelvo
