#pragma once

#include <vector>

#include "core/schedule/schedule_kind.h"
#include "oik/oik_day_comparison.h"

namespace trelvo {

class OikClient;
class Workstation;

// "Что в ОИК": reads the day of a schedule page back from the OIK. For each
// grid column that has values and an address, the TIT's value at every minute
// of the day as the transfer would place it, compared with the minutes the
// transfer would send. The addresses and the day's start are those of the
// last transfer of this very day: an imported object's entry (columns 1…3, no
// time shift) when the gateway sent it, otherwise the options page (the PBR
// addresses on the PBR page, the PPBR addresses on the PPBR page, the time
// shift included).
//
// Reads over a connection of its own that it closes again. Throws StoppingError with a
// Russian message when the OIK cannot be reached or does not give the values,
// and ConversionError for a date or an address that does not read. The
// progress bar counts the series read and is reset at the end.
std::vector<SeriesComparison> ReadDayFromOik(Workstation& ws, OikClient& client, ScheduleKind kind);

}  // namespace trelvo
