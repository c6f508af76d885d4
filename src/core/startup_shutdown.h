#pragma once

namespace trelvo {

class Workstation;

// Start-up: the import settings, day-file directory, latest PBR time and window
// state read from the settings file, in the order the program has always read them.
void ReadStartupSettings(Workstation& ws);
// Both days last shown, the connection fields, autorun, the series table,
// automatic saving and the time shift.
void LoadSettingsAndDays(Workstation& ws);
// The core's part of start-up: settings, days, time labels, and the state after
// it ("Сохранить" disabled, date controls hidden, dates remembered).
void StartUp(Workstation& ws);

// The "Сохранить" button and the answer "Да" at shutdown: dates, both days,
// the options and the series table into the settings file.
void SaveSettings(Workstation& ws);
// "Сохранить" pressed: the day counts as decided, then SaveSettings.
void PressSave(Workstation& ws);
// Window state, latest PBR time and gateway state; at most once per process.
void SaveWindowProperties(Workstation& ws);
// The part of it without a window: the latest PBR time and whether the gateway runs.
void SaveGatewayState(Workstation& ws);

// The close of the main window: asks "Сохранить изменения?" when there is
// something to save. Returns false when the operator cancelled the close.
bool ConfirmClose(Workstation& ws);

}  // namespace trelvo
