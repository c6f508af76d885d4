/*
 * Builds the minute curve of a UDG window from the OIK's hourly records and works out the puts of
 * a command. MinuteCurve interpolates between usable records. ApplyNewLevel and ApplyTransition
 * write into a work copy of that curve and return the minute and value pairs to put; the
 * transition reads the level that ApplyNewLevel left at the range end. Minutes with no curve value
 * stay kNoValueMarker and are never put.
 */
#include "oik/udg_curve.h"

namespace trelvo {
namespace {

constexpr Utime kDay = 86400;

bool Usable(const RetroRecord& record) {
  return !(record.flags & kRetroUnusable) && record.value != kNoValueMarker;
}

float ValueOf(const RetroRecord& record) { return Usable(record) ? record.value : kNoValueMarker; }

}  // namespace

std::optional<std::string> UdgCommandKindName(long long index) {
  static const char* const kNames[kUdgCommandKindCount] = {"Идти по графику", "Присвоить значение",
                                                           "Сместить вверх", "Сместить вниз"};
  // The index is checked before the lookup, so any value outside 0…3 gives nothing.
  if (index < 0 || index >= kUdgCommandKindCount) return std::nullopt;
  return kNames[index];
}

UdgWindow ChooseUdgWindow(Utime today_midnight, Utime begin, Utime end) {
  // A begin before today makes the window yesterday plus today. An end a full day or more past
  // midnight makes it today plus tomorrow; otherwise the window is today alone.
  if (begin < today_midnight) return {today_midnight - kDay, 48};
  if (end - today_midnight >= kDay) return {today_midnight, 48};
  return {today_midnight, 24};
}

std::optional<UdgRange> RangeInWindow(const UdgWindow& window, Utime begin, Utime end) {
  if (begin < window.base || end < begin) return std::nullopt;
  // Partial minutes round down: a begin 90 seconds after the base is minute 1.
  const auto bi = static_cast<int64_t>((begin - window.base) / 60);
  const auto ei = static_cast<int64_t>((end - window.base) / 60);
  // end_minute may equal minutes(), the window's last point.
  if (ei > window.minutes()) return std::nullopt;
  return UdgRange{static_cast<int>(bi), static_cast<int>(ei)};
}

std::vector<float> MinuteCurve(std::span<const RetroRecord> records) {
  if (records.size() < 2) return {};
  // 25 records give 24 hours and 1441 minute points.
  const size_t hours = records.size() - 1;
  std::vector<float> curve(hours * 60 + 1, kNoValueMarker);
  for (size_t h = 0; h < hours; ++h) {
    const float from = ValueOf(records[h]);
    // The last hour is held flat at its start value. For 24 hours, minutes 1380…1439 take record
    // 23's value, and minute 1440 takes record 24's.
    if (h == hours - 1) {
      for (size_t m = 0; m < 60; ++m) curve[h * 60 + m] = from;
      continue;
    }
    const float to = ValueOf(records[h + 1]);
    // An unusable value at either end leaves the whole hour as kNoValueMarker.
    if (from == kNoValueMarker || to == kNoValueMarker) continue;
    for (size_t m = 0; m < 60; ++m)
      curve[h * 60 + m] = static_cast<float>(from + (double{to} - from) / 60 * m);
  }
  curve[hours * 60] = ValueOf(records[hours]);
  return curve;
}

float NewLevel(UdgCommandKind kind, float curve, float value) {
  switch (kind) {
    case UdgCommandKind::kFollowSchedule: return curve;
    case UdgCommandKind::kAssignValue: return value;
    case UdgCommandKind::kShiftUp: return static_cast<float>(double{curve} + value);
    case UdgCommandKind::kShiftDown: return static_cast<float>(double{curve} - value);
  }
  // This is reached only for a kind outside the four enumerators, which then keeps the curve.
  return curve;
}

std::vector<UdgPut> ApplyNewLevel(std::span<const float> curve, std::span<float> work,
                                  UdgCommandKind kind, float value, int end_minute) {
  std::vector<UdgPut> puts;
  // The range runs from end_minute to the window's last point inclusive, skipping minutes with no
  // curve value.
  for (size_t i = static_cast<size_t>(end_minute); i < curve.size(); ++i) {
    if (curve[i] == kNoValueMarker) continue;
    work[i] = NewLevel(kind, curve[i], value);
    puts.push_back({static_cast<int>(i), work[i]});
  }
  return puts;
}

std::vector<UdgPut> ApplyTransition(std::span<const float> curve, std::span<float> work,
                                    UdgCommandKind kind, float current, const UdgRange& range) {
  std::vector<UdgPut> puts;
  const int bi = range.begin_minute;
  const int ei = range.end_minute;
  // Following the schedule when the OIK already holds the curve value restores the curve over the
  // range instead of ramping.
  const bool back_to_curve = kind == UdgCommandKind::kFollowSchedule && current == curve[bi];
  const float end_value = work[ei];
  // Otherwise an empty range, or an unknown start or end value, puts nothing.
  if (!back_to_curve && (bi == ei || current == kNoValueMarker || end_value == kNoValueMarker))
    return puts;
  for (int i = bi; i <= ei; ++i) {
    if (curve[i] == kNoValueMarker) continue;
    if (back_to_curve) {
      work[i] = curve[i];
    } else {
      // With current 100, end value 160, bi 0 and ei 60, minute 15 gives 115.
      work[i] = static_cast<float>(current + (double{end_value} - current) / (ei - bi) * (i - bi));
    }
    puts.push_back({i, work[i]});
  }
  return puts;
}

}  // namespace trelvo
