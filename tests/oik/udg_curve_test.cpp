// The arithmetic of UDG commands over small windows: the minute curve from
// hourly records, the window chosen, the new level and the transition.
#include "oik/udg_curve.h"

#include <gtest/gtest.h>

#include <vector>

namespace trelvo {
namespace {

constexpr float X = kNoValueMarker;
constexpr RetroRecord kNone{kNoValueMarker, kRetroUnusable};

RetroRecord Hour(float value) { return {value, 0}; }

TEST(UdgCurve, MinuteCurveRunsLinearlyAndHoldsTheLastHour) {
  // Records 0:00 … 4:00 of a four-hour window; 2:00 is unusable.
  const std::vector<RetroRecord> records = {Hour(0), Hour(60), kNone, Hour(30), Hour(90)};
  const std::vector<float> c = MinuteCurve(records);
  ASSERT_EQ(c.size(), 4u * 60 + 1);
  struct Case {
    int minute;
    float value;
  };
  for (const Case& k : std::vector<Case>{
           {0, 0},
           {30, 30},
           {59, 59},  // hour 0 runs to record 1
           {60, X},
           {119, X},  // record 2 unusable: hours 1 and 2 have no value
           {120, X},
           {179, X},  //
           {180, 30},
           {210, 30},  // the last hour is held at record H - 1
           {239, 30},
           {240, 90},  // the last minute is record H
       })
    EXPECT_EQ(c[k.minute], k.value) << "minute " << k.minute;
  // A flag counts even when the value looks usable.
  EXPECT_EQ(MinuteCurve(std::vector<RetroRecord>{Hour(1), {5, kRetroUnusable}})[60], X);
}

TEST(UdgCurve, WindowIsTodayOrReachesIntoYesterdayOrTomorrow) {
  constexpr Utime kMidnight = 100 * 86400;
  struct Case {
    Utime begin, end;
    Utime base;
    int hours;
  };
  for (const Case& k : std::vector<Case>{
           {kMidnight + 600, kMidnight + 4200, kMidnight, 24},
           {kMidnight, kMidnight, kMidnight, 24},
           {kMidnight - 1800, kMidnight + 1800, kMidnight - 86400, 48},  // 23:30 to 0:30
           {kMidnight + 84600, kMidnight + 86400, kMidnight, 48},        // ends at 0:00
           {kMidnight + 84600, kMidnight + 86340, kMidnight, 24},        // ends at 23:59
       }) {
    const UdgWindow w = ChooseUdgWindow(kMidnight, k.begin, k.end);
    EXPECT_EQ(w.base, k.base) << k.begin;
    EXPECT_EQ(w.hours, k.hours) << k.begin;
    const auto range = RangeInWindow(w, k.begin, k.end);
    ASSERT_TRUE(range);
    EXPECT_LE(0, range->begin_minute);
    EXPECT_LE(range->begin_minute, range->end_minute);
    EXPECT_LE(range->end_minute, w.minutes());
  }
  const UdgWindow today{kMidnight, 24};
  EXPECT_FALSE(RangeInWindow(today, kMidnight + 600, kMidnight + 60));     // reversed
  EXPECT_FALSE(RangeInWindow(today, kMidnight + 600, kMidnight + 90000));  // past the window
}

// A flat curve of 80 over two hours (121 minutes).
std::vector<float> Flat(float value = 80) { return std::vector<float>(121, value); }

TEST(UdgCurve, NewLevelFromTheEndMinuteByKind) {
  std::vector<float> ramp(121);
  for (int i = 0; i <= 120; ++i) ramp[i] = static_cast<float>(i);
  ramp[100] = X;  // a minute without value stays without
  struct Case {
    UdgCommandKind kind;
    float at_60, at_120;
  };
  for (const Case& k : std::vector<Case>{{UdgCommandKind::kFollowSchedule, 60, 120},
                                         {UdgCommandKind::kAssignValue, 5, 5},
                                         {UdgCommandKind::kShiftUp, 65, 125},
                                         {UdgCommandKind::kShiftDown, 55, 115}}) {
    std::vector<float> w = ramp;
    const auto puts = ApplyNewLevel(ramp, w, k.kind, 5, 60);
    EXPECT_EQ(puts.size(), 60u);  // minutes 60 … 120 but 100
    EXPECT_EQ(puts.front().minute, 60);
    EXPECT_EQ(w[59], 59);  // before the end minute nothing changes
    EXPECT_EQ(w[60], k.at_60);
    EXPECT_EQ(w[100], X);
    EXPECT_EQ(w[120], k.at_120);
  }
}

TEST(UdgCurve, TransitionRunsFromTheCurrentValueToTheNewLevel) {
  // The worked example on a small window: 80 everywhere, assign 50 over minutes 0 … 60.
  std::vector<float> c = Flat();
  std::vector<float> w = c;
  ApplyNewLevel(c, w, UdgCommandKind::kAssignValue, 50, 60);
  const auto puts = ApplyTransition(c, w, UdgCommandKind::kAssignValue, 80, {0, 60});
  EXPECT_EQ(puts.size(), 61u);
  EXPECT_EQ(w[0], 80);
  EXPECT_EQ(w[30], 65);
  EXPECT_EQ(w[60], 50);
  EXPECT_EQ(w[120], 50);
}

TEST(UdgCurve, FollowScheduleGoesBackToTheCurveOrRunsToIt) {
  std::vector<float> c(121);
  for (int i = 0; i <= 120; ++i) c[i] = 100 + static_cast<float>(i);
  {
    std::vector<float> w = c;
    ApplyNewLevel(c, w, UdgCommandKind::kFollowSchedule, 0, 60);
    const auto puts = ApplyTransition(c, w, UdgCommandKind::kFollowSchedule, c[0], {0, 60});
    EXPECT_EQ(puts.size(), 61u);  // the curve is put back unchanged
    EXPECT_EQ(w, c);
  }
  {
    std::vector<float> w = c;
    ApplyNewLevel(c, w, UdgCommandKind::kFollowSchedule, 0, 60);
    ApplyTransition(c, w, UdgCommandKind::kFollowSchedule, 40, {0, 60});
    EXPECT_EQ(w[0], 40);
    EXPECT_EQ(w[30], 100);  // halfway from 40 to the curve's 160
    EXPECT_EQ(w[60], 160);
  }
}

TEST(UdgCurve, TransitionLeavesWhatItCannotRunFromOrTo) {
  struct Case {
    const char* what;
    float current;
    UdgRange range;
    int hole;  // a minute of the curve without value, or -1
    size_t puts;
  };
  for (const Case& k : std::vector<Case>{
           {"one minute", 80, {60, 60}, -1, 0},
           {"no value at the begin", X, {0, 60}, -1, 0},
           {"no value at the end", 80, {0, 60}, 60, 0},
           {"a hole inside is skipped", 80, {0, 60}, 30, 60},
       }) {
    std::vector<float> c = Flat();
    if (k.hole >= 0) c[k.hole] = X;
    std::vector<float> w = c;
    ApplyNewLevel(c, w, UdgCommandKind::kAssignValue, 50, k.range.end_minute);
    const std::vector<float> before = w;
    const auto puts = ApplyTransition(c, w, UdgCommandKind::kAssignValue, k.current, k.range);
    EXPECT_EQ(puts.size(), k.puts) << k.what;
    if (k.puts == 0) {
      EXPECT_EQ(w, before) << k.what;
    }
    if (k.hole >= 0) {
      EXPECT_EQ(w[k.hole], X) << k.what;
    }
  }
}

TEST(UdgCurve, KindNames) {
  EXPECT_EQ(UdgCommandKindName(0), "Идти по графику");
  EXPECT_EQ(UdgCommandKindName(1), "Присвоить значение");
  EXPECT_EQ(UdgCommandKindName(2), "Сместить вверх");
  EXPECT_EQ(UdgCommandKindName(3), "Сместить вниз");
  EXPECT_FALSE(UdgCommandKindName(4));
  EXPECT_FALSE(UdgCommandKindName(-1));
}

}  // namespace
}  // namespace trelvo
