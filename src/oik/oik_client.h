#pragma once

// The port to the OIK client libraries (tmconn and cfshare): one method per
// library operation, with the arguments and results the program relies on.
// The embedded emulator implements it here; a build for a real OIK adds
// another implementation and nothing else changes. Method names are those of
// the libraries, so that each call can be found by them.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "oik/tit_address.h"
#include "oik/utime.h"

namespace trelvo {

// NoValueMarker: the largest finite float32, 3.4028235e38, meaning "no value".
inline constexpr float kNoValueMarker = std::numeric_limits<float>::max();

// The client tag the program connects with.
inline constexpr char kOikClientTag[] = "$FU_IVNBECA$";

// One hourly history record; flag bit 0x0001 set means the value is unusable.
struct RetroRecord {
  float value = kNoValueMarker;
  uint16_t flags = 0;
};
inline constexpr uint16_t kRetroUnusable = 0x0001;

class OikClient {
 public:
  virtual ~OikClient() = default;

  virtual void cfsSetUser(std::string_view login, std::string_view password) = 0;
  // The OIK's now: local wall-clock seconds.
  virtual Utime uxtime() = 0;
  // A connection id; negative when the connection was refused.
  virtual int32_t tmcConnect(std::string_view server_name, std::string_view client_tag) = 0;
  // 1 when the server answered; its time text then goes into server_time.
  virtual int16_t tmcSystemTime(int32_t connection, std::string* server_time) = 0;
  virtual void tmcDisconnect(int32_t connection) = 0;
  // The value of the TIT at the time (a Utime2Str text or the local date-time
  // text "dd.mm.yyyy h:mm:ss", the date alone at midnight), or kNoValueMarker.
  virtual float tmcAnalog(int32_t connection, const TitAddress& address,
                          std::string_view time_text) = 0;
  // A stored (past) value; 1 when stored.
  virtual int16_t tmcSetAnalog(int32_t connection, const TitAddress& address, float value,
                               std::string_view time_text) = 0;
  // Future (forecast) values at one time, one per address; nonzero when stored.
  virtual int32_t tmcPerspPutAnalogs(int32_t connection, Utime time,
                                     std::span<const TitAddress> addresses,
                                     std::span<const float> values) = 0;
  // Hourly history: records[k] is the value at start + k × step, k = 0 … count,
  // so records must hold count + 1 entries. 1 when the records were filled.
  virtual int16_t tmcTakeRetroTit(int32_t connection, const TitAddress& address, Utime start,
                                  uint16_t count, uint32_t step,
                                  std::span<RetroRecord> records) = 0;
  // The code of the last failure, shown to the operator in decimal.
  virtual uint32_t tmcGetLastError() = 0;
  // "d.m.yyyy h:mm" with optional seconds; 0 for a text that is not one.
  virtual Utime String2Utime(std::string_view text) = 0;
  // The time text that tmcSetAnalog and tmcAnalog take.
  virtual std::string Utime2Str(Utime time) = 0;

  // Not a library operation: the end of a run of puts on a connection. A
  // client that groups puts into one write makes them durable here and returns
  // false when any of them were lost after having been acknowledged; the real
  // libraries write each value at once and have nothing to do.
  virtual bool CommitPuts(int32_t connection);
};

}  // namespace trelvo
