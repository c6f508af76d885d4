// The typing test with real X11 events: xdotool clicks the cell and types at
// human speed into the program's window on a display with a window manager, as
// a dispatcher's hands would. Run by run_on_own_display.
#include <QProcess>

#include "typing_after_click.h"

namespace trelvo {
namespace {

using TypingX11Test = testing::TypingAfterClickFixture;

// Runs xdotool while the window's event loop goes on.
void Xdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000));
  ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

TEST_P(TypingX11Test, EveryKeyReachesTheCell) {
  Prepare();
  const QPoint at = grid->viewport()->mapTo(form.get(), grid->visualRect(cell).center());
  const QString window = QString::number(form->winId());
  Xdotool({"windowactivate", "--sync", window, "mousemove", "--window", window,
           QString::number(at.x()), QString::number(at.y()), "click", "1", "type", "--delay",
           QString::number(GetParam().gap_ms), testing::kTypedKeys});
  WaitOutTheClick();
  Xdotool({"key", "Return"});
  // The X server hands the keys over in order; a loaded machine may take a
  // while to deliver them, so the check waits for the value (a lost key never
  // comes, and the check below tells what arrived).
  static_cast<void>(QTest::qWaitFor(
      [&] { return ws->Day(ScheduleKind::kPbr).Cell(1, 1) == testing::kTypedKeys; }, 5000));
  QTest::qWait(50);
  ExpectEveryKeyTyped();
}

INSTANTIATE_TEST_SUITE_P(Cells, TypingX11Test, ::testing::ValuesIn(testing::kTypingCases),
                         TypingX11Test::CaseName);

}  // namespace
}  // namespace trelvo
