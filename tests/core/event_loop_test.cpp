// The headless main loop: posted tasks and timers run on the thread that runs it.
#include "core/platform/event_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace trelvo {
namespace {

TEST(EventLoopTest, TimersRunInOrderOfDueTimeAndStopWhenCancelled) {
  EventLoop loop;
  std::string order;
  int repeats = 0;
  const auto never = loop.StartOneShot(5, [&] { order += "x"; });
  loop.Cancel(never);
  Timers::TimerId repeating = 0;
  repeating = loop.StartRepeating(5, [&] {
    order += "r";
    // A task may cancel its own timer.
    if (++repeats == 3) loop.Cancel(repeating);
  });
  loop.StartOneShot(1, [&] { order += "1"; });
  loop.StartOneShot(60, [&] {
    order += "q";
    loop.Quit();
  });
  loop.Post([&] { order += "p"; });
  loop.Run();
  EXPECT_EQ(order, "p1rrrq");
  loop.Cancel(repeating);  // harmless once gone
}

TEST(EventLoopTest, APostFromAnotherThreadWakesALoopWaitingForATimer) {
  EventLoop loop;
  bool posted = false;
  const auto late = loop.StartOneShot(60000, [&] { loop.Quit(); });
  std::thread other([&] {
    loop.Post([&] {
      posted = true;
      loop.Quit();
    });
  });
  loop.Run();
  other.join();
  EXPECT_TRUE(posted);
  loop.Cancel(late);
}

}  // namespace
}  // namespace trelvo
