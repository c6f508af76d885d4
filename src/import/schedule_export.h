#pragma once

#include <string>

#include "core/schedule/schedule_kind.h"

namespace trelvo {

class Workstation;
struct TableAddrEntry;

// "pbrlast-" + "7" gives "pbrlast-7.txt"; a number with a "." has the part
// from its last "." on replaced: "7.1" gives "pbrlast-7.txt" as well.
std::string ScheduleExportFileName(const std::string& prefix, const std::string& number);

// Writes the kind's day schedule, in the day-file layout with the date text as
// its last line, into the export file of the entry's object in the day-file
// directory: "ppbr-N.txt" for PPBR, "pbrlast-N.txt" for PBR after the previous
// "pbrlast-N.txt" has been copied over "pbrpred-N.txt". Nothing is written when
// the entry has no layout 12355 number, nor, with a journal line, when the number
// holds a directory separator. Throws FileError.
void WriteScheduleExport(Workstation& ws, ScheduleKind kind, const std::string& date_text,
                         int entry_index);
void WriteScheduleExport(Workstation& ws, ScheduleKind kind, const std::string& date_text,
                         const TableAddrEntry& entry);

}  // namespace trelvo
