#pragma once

#include <cstdint>

#include "core/schedule/schedule_kind.h"
#include "core/text_forms.h"
#include "oik/utime.h"

namespace trelvo {

class DaySchedule;
class OikClient;
struct TableAddrEntry;
class Workstation;

// Where a day's objects and their TIT addresses come from.
enum class TransferSource {
  // The operator's grids: columns 1…4, addresses from the series table of the
  // options page (rows 1…4 PBR, 5…8 PPBR); the day starts later by the time shift.
  kEditorSource,
  // An imported day: columns 1…3 are the minimum, value and maximum of the
  // object of the [TableAddr] entry given.
  kImportSource,
};

// The time of a day's 0:00 point (row 1) as the transfer puts it: the grid's
// date, for the operator's grids moved by the time shift of the options page.
// Throws ConversionError for a date that is not one or lies outside the OIK's
// time range.
DateTime TransferDayStart(const Workstation& ws, const DaySchedule& grid, TransferSource source);
// The OIK's time of a start as the transfer takes it: through its text
// "dd.mm.yyyy h:mm".
Utime StartUtime(OikClient& client, const DateTime& start);

// The TIT address that column's values go to (for a PPBR day its PPBR
// address; the copy to the PBR address is left out): from the options page
// or from the entry, as the source says.
std::string TransferAddress(const Workstation& ws, ScheduleKind kind, TransferSource source,
                            const TableAddrEntry& entry, int column);

// Puts one PBR or PPBR day into the OIK over a connection the caller owns:
// every filled half-hour row of every object with an address, the minutes to
// the next filled row (30 values, or 60 across one empty row), and for a PPBR
// day the same values once more to the object's PBR address. With
// link_last_point the first point of an object is joined by a 30-minute ramp
// to the value the OIK holds half an hour before it. Each step goes to the
// journal, a value the OIK refuses is journalled and the transfer goes on, and
// the closing lines name the object of the entry.
//
// A cell that is not a number or an address that does not parse throws
// ConversionError: the transfer stops, values already put stay in the OIK.
// Either way the progress bar and the status text are reset at the end, and
// the day is noted as the kind's last sent of its date (Workstation::NoteSent). Returns false when
// the transfer ended "с ошибками".
bool SendScheduleToOik(Workstation& ws, OikClient& client, bool link_last_point, int32_t connection,
                       const DaySchedule& grid, ScheduleKind kind, TransferSource source,
                       const TableAddrEntry& entry);

// The same with the entry of the key entry_key read from the settings file.
bool SendScheduleToOik(Workstation& ws, OikClient& client, bool link_last_point, int32_t connection,
                       const DaySchedule& grid, ScheduleKind kind, TransferSource source,
                       int entry_key);

}  // namespace trelvo
