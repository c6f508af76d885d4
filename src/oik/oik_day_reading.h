#pragma once

#include <vector>

#include "core/schedule/schedule_kind.h"
#include "oik/oik_day_comparison.h"

namespace trelvo {

class OikClient;
class Workstation;

// "Что в ОИК": reads the day of a schedule page back from the OIK. For each
// grid column that has values and an address on the options page (the PBR
// address on the PBR page, the PPBR address on the PPBR page), the TIT's value
// at every minute of the day as the transfer would place it (time shift
// included), compared with the minutes the transfer would send.
//
// Reads over a connection of its own that it closes again. Throws StoppingError with a
// Russian message when the OIK cannot be reached or does not give the values,
// and ConversionError for a date or an address that does not read. The
// progress bar counts the series read and is reset at the end.
std::vector<SeriesComparison> ReadDayFromOik(Workstation& ws, OikClient& client, ScheduleKind kind);

}  // namespace trelvo
