#pragma once

namespace trelvo {

class OikClient;
class Workstation;

// "Отправить в ОИК" (BitBtn2Click): sends the day of the schedule page shown
// (PBR, else PPBR) into the OIK over a connection of its own. After the send
// checks it asks before sending a day more than 7 days from today, opens the
// exchange, sends the day with the time shift and the link to the last point,
// and disconnects however the transfer ends; the closing line stays in the
// status bar. Failures are shown in the program's error box. True when the transfer ran to its
// closing lines.
bool SendShownDayToOik(Workstation& ws, OikClient& client);

}  // namespace trelvo
