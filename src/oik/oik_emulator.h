#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "oik/oik_client.h"
#include "oik/oik_store.h"

namespace trelvo {

class Clock;

// Codes the emulator reports through tmcGetLastError.
inline constexpr uint32_t kOikErrorNoConnection = 6;  // unknown or closed connection id
inline constexpr uint32_t kOikErrorStore = 29;        // the store could not be read or written
inline constexpr uint32_t kOikErrorUnreachable = 53;  // no server name, or no store to open
inline constexpr uint32_t kOikErrorBadArgument = 87;  // a time text or argument it cannot use
inline constexpr uint32_t kOikErrorTimeout = 1460;    // an unanswered time request

// The OIK as this installation has it: the client operations served from an
// SQLite store beside the settings file. tmcAnalog answers the stored value of
// the minute, else its forecast; hourly records are the same values at whole
// hours (unusable where there is none). Puts
// that follow one another without any other call are written in one
// transaction, made durable by the next other call or CommitPuts.
class OikEmulator : public OikClient {
 public:
  // The store is opened at the first connection; ":memory:" keeps it in memory.
  OikEmulator(std::string store_path, Clock& clock);
  ~OikEmulator() override;
  OikEmulator(const OikEmulator&) = delete;
  OikEmulator& operator=(const OikEmulator&) = delete;

  // Fault cues for tests, each failing with the given code.
  void RefuseConnections(uint32_t error_code);
  void LeaveTimeRequestsUnanswered(uint32_t error_code = kOikErrorTimeout);
  void RefusePutsTo(const TitAddress& address, uint32_t error_code);
  // The nth put call (counted from 1, stored and forecast alike) and all after it fail.
  void RefusePutsFrom(int nth_put, uint32_t error_code);
  void ClearFaults();
  // Put calls made so far, refused ones included.
  int puts_made() const { return puts_made_; }
  // Connections opened through this emulator and not yet closed.
  size_t open_connection_count() const { return open_connections_.size(); }

  // The store, opened on first use; throws OikStoreError.
  OikStore& Store();
  // What went wrong with the store last, for a person looking for the cause.
  const std::string& last_store_message() const { return last_store_message_; }

  void cfsSetUser(std::string_view login, std::string_view password) override;
  Utime uxtime() override;
  int32_t tmcConnect(std::string_view server_name, std::string_view client_tag) override;
  int16_t tmcSystemTime(int32_t connection, std::string* server_time) override;
  void tmcDisconnect(int32_t connection) override;
  float tmcAnalog(int32_t connection, const TitAddress& address,
                  std::string_view time_text) override;
  int16_t tmcSetAnalog(int32_t connection, const TitAddress& address, float value,
                       std::string_view time_text) override;
  int32_t tmcPerspPutAnalogs(int32_t connection, Utime time, std::span<const TitAddress> addresses,
                             std::span<const float> values) override;
  int16_t tmcTakeRetroTit(int32_t connection, const TitAddress& address, Utime start,
                          uint16_t count, uint32_t step, std::span<RetroRecord> records) override;
  uint32_t tmcGetLastError() override { return last_error_; }
  Utime String2Utime(std::string_view text) override;
  std::string Utime2Str(Utime time) override;
  bool CommitPuts(int32_t connection) override;

  // A batch is committed at the latest after this many puts.
  static constexpr int kMaxBatchPuts = 100000;

 private:
  enum class ValueKind { kStored, kForecast };

  void Fail(uint32_t code);
  void StoreFailed(const OikStoreError& error);
  // False (with the error set) when the id is not an open connection.
  bool Connected(int32_t connection);
  // The code a put to this address is refused with, if it is.
  std::optional<uint32_t> PutRefusal(const TitAddress& address) const;
  bool WriteValue(ValueKind kind, const TitAddress& address, Utime time, float value);
  // Commits the open batch of puts; false when it could not be written.
  bool EndBatch();

  std::string store_path_;
  Clock& clock_;
  std::unique_ptr<OikStore> store_;
  std::string user_;
  std::set<int32_t> open_connections_;
  uint32_t last_error_ = 0;
  std::string last_store_message_;
  int puts_made_ = 0;
  int batch_puts_ = 0;
  bool batch_lost_ = false;  // acknowledged puts were rolled back since the last CommitPuts
  // The store failed during this run of puts (locked by another program, say):
  // the rest of the run is refused at once instead of waiting on it put by put.
  bool store_refusing_ = false;

  std::optional<uint32_t> refuse_connections_;
  std::optional<uint32_t> unanswered_time_;
  std::vector<std::pair<TitAddress, uint32_t>> refused_addresses_;
  std::optional<std::pair<int, uint32_t>> refuse_puts_from_;
};

}  // namespace trelvo
