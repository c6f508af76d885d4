#pragma once

#include <string>

namespace trelvo {

enum class ScheduleKind { kPbr, kPpbr, kUdg };

// PBR 1, PPBR 2: part of the day-file names and of the settings keys date1/date2.
inline int KindNumber(ScheduleKind kind) { return kind == ScheduleKind::kPbr ? 1 : 2; }
// The two kinds that have day schedules.
inline constexpr ScheduleKind kDayKinds[] = {ScheduleKind::kPbr, ScheduleKind::kPpbr};

// Index of a day kind (PBR 0, PPBR 1) into per-kind arrays.
inline int DayIndex(ScheduleKind kind) { return kind == ScheduleKind::kPbr ? 0 : 1; }

// The pages of the main window, in order; their names are what the settings store.
enum class Page { kPbr, kPpbr, kUdg, kOptions, kGateway };
const char* PageName(Page page);
// The page stored under that name, or PBR for a name that is none of them.
Page PageFromName(const std::string& name);

}  // namespace trelvo
