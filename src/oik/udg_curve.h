#pragma once

// The arithmetic of a UDG command over the minute curve of the UDG TIT, kept
// apart from the exchange so that it can be checked case by case: the window
// of 24 or 48 hours, the minute curve C built from hourly records, the new
// level from the end of the range on, and the linear transition over the range.
// Minutes without a value hold kNoValueMarker in C and W alike.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "oik/oik_client.h"
#include "oik/utime.h"

namespace trelvo {

// The four kinds of command; the number is what the settings and the history store.
enum class UdgCommandKind { kFollowSchedule = 0, kAssignValue = 1, kShiftUp = 2, kShiftDown = 3 };
inline constexpr int kUdgCommandKindCount = 4;

// "Идти по графику", "Присвоить значение", "Сместить вверх", "Сместить вниз";
// nothing for a number that is no kind.
std::optional<std::string> UdgCommandKindName(long long index);

// The hours of the OIK's curve a command works on: from base (a midnight)
// over hours × 60 minutes; minute i is at base + 60 × i, i = 0 … minutes().
struct UdgWindow {
  Utime base = 0;
  int hours = 24;
  int minutes() const { return hours * 60; }
};

// Today's window, or yesterday and today when the range begins before today's
// midnight, or today and tomorrow when it ends at or after tomorrow's.
UdgWindow ChooseUdgWindow(Utime today_midnight, Utime begin, Utime end);

// The begin and end minutes of a range inside the window; nothing when the
// range is reversed or reaches outside the window.
struct UdgRange {
  int begin_minute = 0;
  int end_minute = 0;
};
std::optional<UdgRange> RangeInWindow(const UdgWindow& window, Utime begin, Utime end);

// The minute curve C[0 … 60 × H] from the records 0 … H: each hour runs
// linearly to the next one; a minute whose hour or next hour is unusable has no
// value; the last hour is held at record H − 1 and the last minute is record H.
std::vector<float> MinuteCurve(std::span<const RetroRecord> records);

// The new level of a kind at a minute whose curve value is curve.
float NewLevel(UdgCommandKind kind, float curve, float value);

// One value to send: the minute of the window and the value.
struct UdgPut {
  int minute = 0;
  float value = 0;
};

// From the end minute to the window's end every minute with a curve value gets
// the new level, in W and in the returned list.
std::vector<UdgPut> ApplyNewLevel(std::span<const float> curve, std::span<float> work,
                                  UdgCommandKind kind, float value, int end_minute);

// Over the range, where the curve has a value: "Идти по графику" whose value at
// the begin (current) equals the curve there puts the curve back unchanged;
// otherwise the values run linearly from current to W at the end minute. A
// range of one minute changes nothing, nor does a transition from or to a
// minute without a value (there is nothing to run from or to).
std::vector<UdgPut> ApplyTransition(std::span<const float> curve, std::span<float> work,
                                    UdgCommandKind kind, float current, const UdgRange& range);

}  // namespace trelvo
