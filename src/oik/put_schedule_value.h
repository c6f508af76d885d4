#pragma once

#include <cstdint>

#include "oik/tit_address.h"
#include "oik/utime.h"

namespace trelvo {

class OikClient;

// Puts one value of a TIT into the OIK: as a stored value when its time is at
// or before the current minute, as a forecast when it is later (a forecast of
// NoValueMarker is not sent and counts as stored). True when the OIK took it;
// a caller that reports a failure reads tmcGetLastError itself. A caller that
// puts a run of values ends it with OikClient::CommitPuts.
bool PutScheduleValue(OikClient& client, int32_t connection, const TitAddress& address, Utime time,
                      float value);

}  // namespace trelvo
