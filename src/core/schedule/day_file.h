#pragma once

#include <string>

#include "core/schedule/day_schedule.h"
#include "core/schedule/schedule_kind.h"

namespace trelvo {

// A day file: "5", "49", the 192 value cells column by column (rows 1…48 of
// columns 1…4), then the date text; Windows-1251 with CR LF. Export copies of
// imported days use the same layout.

// directory (ending in "/") + "15_03_2007(1).txt" for the PBR day 15.03.2007.
std::string DayFileName(const std::string& directory, const std::string& date_text,
                        ScheduleKind kind);

// Fills the value cells of rows 1…48 from the file, "." and "," turned into the decimal
// separator; lines missing at the end leave their cells empty. Throws FileError
// when the file cannot be read and ConversionError when a count line is not an integer.
void ReadDayFile(const std::string& path, DaySchedule& day, char decimal_separator);

// Replaces the file atomically with the day's cells as held and the given date
// text as the last line. Throws FileError; the old file stays whole on failure.
void WriteDayFile(const std::string& path, const DaySchedule& day, const std::string& date_text);

}  // namespace trelvo
