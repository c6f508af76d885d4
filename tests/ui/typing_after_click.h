#pragma once

// Typing into a schedule cell right after a click on it, as a dispatcher does:
// the cell clicked is the current one or another, empty or holding a value.
// Shared by the offscreen test and the one with real X11 key events.
#include <ostream>

#include "window_fixture.h"

namespace trelvo::testing {

struct TypingCase {
  const char* name;
  bool clicked_cell_is_current;
  const char* value_before;
  int gap_ms;  // between two keys
};

inline void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

inline constexpr TypingCase kTypingCases[] = {
    {"CurrentEmptyAtOnce", true, "", 0},        {"CurrentEmpty", true, "", 100},
    {"CurrentHoldingAValue", true, "7,5", 100}, {"OtherEmpty", false, "", 100},
    {"OtherHoldingAValue", false, "7,5", 0},
};

// The keys typed, and what the cell must hold after them and Enter.
inline constexpr char kTypedKeys[] = "1234";

struct TypingAfterClickFixture : WindowFixture, ::testing::WithParamInterface<TypingCase> {
  QTableView* grid = nullptr;
  QModelIndex cell;  // row 0:00 of the first series, current at start-up

  // Starts the window with the case's cell and current cell, active.
  void Prepare() {
    const TypingCase& c = GetParam();
    Start("[CurrentDate]\ndate1=15.03.2007\n");
    ws->decimal_separator = ',';
    ws->Day(ScheduleKind::kPbr).Cell(1, 1) = c.value_before;
    ws->Changed();
    grid = Find<QTableView>("StringGrid1");
    cell = grid->model()->index(1, 1);
    grid->setCurrentIndex(c.clicked_cell_is_current ? cell : grid->model()->index(5, 2));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // Whatever the click started has had time to happen before Enter.
  static void WaitOutTheClick() { QTest::qWait(QApplication::doubleClickInterval() + 100); }

  void ExpectEveryKeyTyped() const {
    EXPECT_EQ(ws->Day(ScheduleKind::kPbr).Cell(1, 1), kTypedKeys);
    EXPECT_EQ(grid->currentIndex(), cell);
  }

  static std::string CaseName(const ::testing::TestParamInfo<TypingCase>& info) {
    return info.param.name;
  }
};

}  // namespace trelvo::testing
