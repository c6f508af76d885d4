// Timers of the window's event loop.
#include "ui/qt_timers.h"

#include <gtest/gtest.h>

#include <QTest>

namespace trelvo {
namespace {

TEST(QtTimersTest, OneShotRunsOnceAndARepeatingTimerStopsWhenItCancelsItself) {
  ui::QtTimers timers;
  int once = 0;
  int repeats = 0;
  int cancelled = 0;
  timers.StartOneShot(1, [&] { ++once; });
  // A one-shot cancelled right after it starts never runs.
  timers.Cancel(timers.StartOneShot(1, [&] { ++cancelled; }));
  // The lambda captures repeating by reference, so it reads the id that StartRepeating returns.
  Timers::TimerId repeating = 0;
  repeating = timers.StartRepeating(1, [&] {
    if (++repeats == 3) timers.Cancel(repeating);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return once == 1 && repeats == 3; }, 5000));
  // The extra 20 ms lets any timer that was not stopped fire again before the counts are checked.
  QTest::qWait(20);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeats, 3);
  EXPECT_EQ(cancelled, 0);
}

}  // namespace
}  // namespace trelvo
