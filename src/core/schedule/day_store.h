#pragma once

#include <string>

#include "core/schedule/schedule_kind.h"

namespace trelvo {

class Workstation;

// Day switching and saving of the PBR and PPBR day schedules. Read and write
// failures throw FileError or ConversionError for the program's error box.

// Full path of a kind's day file in the day-file directory of the options.
std::string DayFilePath(Workstation& ws, const std::string& date_text, ScheduleKind kind);

// Writes the kind's day into the file of the date it holds (its remembered date).
void SaveDay(Workstation& ws, ScheduleKind kind);
// Empties the values of the kind's day, row 49 included.
void ClearDay(Workstation& ws, ScheduleKind kind);

// Makes the character the program's decimal separator from now on; the values
// of both days held in memory are rewritten with it.
void SwitchDecimalSeparator(Workstation& ws, char separator);

// The kind a date change acts on: the import target while the gateway runs or
// an import is in progress, otherwise PBR on the PBR page and PPBR elsewhere.
ScheduleKind RoutedKind(const Workstation& ws);

// The date control lost the focus: its text becomes the date of the routed
// kind's day, the control is hidden and "Сохранить" is enabled.
void CommitDateText(Workstation& ws, ScheduleKind control_kind);
// The text of a kind's date control changed: commit it, switch the routed kind
// to the new day, remember the dates now shown.
void ChangeDayDate(Workstation& ws, ScheduleKind control_kind);
// Sets a date control as the operator or an import would; the same text does nothing.
void SetDateControlText(Workstation& ws, ScheduleKind kind, const std::string& date_text);

// Leaves the routed kind's day for the new date: asks whether to save when
// automatic saving is off and the operator edited a cell, saves the old day,
// clears the schedule and, unless an import fills it, loads the new day's file.
// Returns false when the operator cancelled; dates and schedules are then as before.
bool SwitchDay(Workstation& ws, const std::string& new_date_text);

// Brings an import's target kind to a day: clears it when it already shows that
// date, otherwise switches to the date through its date control.
void BringImportTargetToDay(Workstation& ws, ScheduleKind kind, const std::string& date_text);

}  // namespace trelvo
