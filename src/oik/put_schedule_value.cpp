/*
 * Chooses between a stored put and a forecast put by comparing the value's time with the start of
 * the OIK's current minute.
 */
#include "oik/put_schedule_value.h"

#include <string>

#include "oik/oik_client.h"

namespace trelvo {

bool PutScheduleValue(OikClient& client, int32_t connection, const TitAddress& address, Utime time,
                      float value) {
  const Utime now = client.uxtime();
  // This rounds down to the minute. With now at 125, the minute starts at 120: a time of 120 is
  // stored, and 180 goes as a forecast.
  const Utime this_minute = now - now % 60;
  if (time > this_minute) {
    if (value == kNoValueMarker) return true;
    return client.tmcPerspPutAnalogs(connection, time, {&address, 1}, {&value, 1}) != 0;
  }
  return client.tmcSetAnalog(connection, address, value, client.Utime2Str(time)) == 1;
}

}  // namespace trelvo
