#pragma once

#include <string>

#include "oik/udg_curve.h"
#include "oik/utime.h"

namespace trelvo {

class OikClient;
class Workstation;

// ExecuteUdgCommand: changes the curve of the UDG TIT over its own connection.
// It reads the hourly records of the window (24 hours, or 48 when the range
// reaches into yesterday or tomorrow), puts the new level from the end of the
// range to the window's end, and the transition from the OIK's value at the
// begin to the new level over the range, with the progress bar moving.
//
// False only when the exchange failed (no connection, no answer, an address
// that does not parse, records not given, puts lost): "Ошибка при обмене с
// сервером ОИК!" is shown, the journal gets its line, and the command must not
// be recorded. Values the OIK refused one by one leave the result true (the OIK
// holds the rest); their count and the first time are journalled and shown.
// The connection is closed however the command ends.
bool ExecuteUdgCommand(Workstation& ws, OikClient& client, const std::string& address_text,
                       Utime begin, Utime end, float value, UdgCommandKind kind);

}  // namespace trelvo
