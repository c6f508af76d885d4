#pragma once

namespace trelvo {

class Workstation;

// The checks before anything is sent into the OIK; true means refused. The
// first rule that fails shows its message in a plain box and sends the
// operator to the field at fault: a server name; then, unless the gateway page
// is shown, a date on the schedule page shown (PBR, else PPBR), a time shift,
// and the eight PBR and PPBR addresses of the series table.
bool CheckSendSettings(Workstation& ws);

}  // namespace trelvo
