/*
 * Implements OikClient on a local OikStore, so the program can run without a real OIK. The store
 * opens on first connect. Open connection ids are tracked, and the last error code is kept in
 * memory and, when possible, in the store. Puts are grouped into store transactions: WriteValue
 * opens a batch, and EndBatch commits it. Connect, disconnect, time and value reads, CommitPuts
 * and the destructor end any open batch first. Fault hooks inject refusals, which Fail reports
 * like real error codes.
 */
#include "oik/oik_emulator.h"

#include "core/platform/clock.h"

namespace trelvo {
namespace {

// A stored or forecast value of NoValueMarker means there is none.
std::optional<float> StoredForm(float value) {
  if (value == kNoValueMarker) return std::nullopt;
  return value;
}

}  // namespace

OikEmulator::OikEmulator(std::string store_path, Clock& clock)
    : store_path_(std::move(store_path)), clock_(clock) {}

OikEmulator::~OikEmulator() {
  // Pending puts are committed before the connections are dropped. Store errors are swallowed, so
  // the destructor does not throw.
  EndBatch();
  // Connections die with the emulator that opened them.
  for (int32_t id : open_connections_) {
    try {
      store_->RemoveConnection(id);
    } catch (const OikStoreError&) {
    }
  }
}

// Each injected fault stays set until ClearFaults.
void OikEmulator::RefuseConnections(uint32_t error_code) { refuse_connections_ = error_code; }

void OikEmulator::LeaveTimeRequestsUnanswered(uint32_t error_code) {
  unanswered_time_ = error_code;
}

void OikEmulator::RefusePutsTo(const TitAddress& address, uint32_t error_code) {
  refused_addresses_.emplace_back(address, error_code);
}

// puts_made_ is raised before the check, so from a count of 0, RefusePutsFrom(3, c) lets two puts
// through and refuses the third and every later one.
void OikEmulator::RefusePutsFrom(int nth_put, uint32_t error_code) {
  refuse_puts_from_ = std::make_pair(nth_put, error_code);
}

void OikEmulator::ClearFaults() {
  refuse_connections_.reset();
  unanswered_time_.reset();
  refused_addresses_.clear();
  refuse_puts_from_.reset();
}

OikStore& OikEmulator::Store() {
  // Opened on first use; the last error saved in the store then replaces the one in memory.
  if (!store_) {
    store_ = std::make_unique<OikStore>(store_path_);
    last_error_ = store_->LoadLastError();
  }
  return *store_;
}

void OikEmulator::Fail(uint32_t code) {
  last_error_ = code;
  // Before the store is opened, the code is kept only in memory.
  if (!store_) return;
  try {
    store_->SaveLastError(code);
  } catch (const OikStoreError&) {
    // The code stays in memory, where tmcGetLastError reads it.
  }
}

void OikEmulator::StoreFailed(const OikStoreError& error) {
  last_store_message_ = error.what();
  // Kept in memory only: writing the code into a store that just failed would
  // wait on it a second time.
  last_error_ = kOikErrorStore;
}

bool OikEmulator::Connected(int32_t connection) {
  if (open_connections_.count(connection)) return true;
  Fail(kOikErrorNoConnection);
  return false;
}

std::optional<uint32_t> OikEmulator::PutRefusal(const TitAddress& address) const {
  // The count-based refusal is checked before the per-address ones.
  if (refuse_puts_from_ && puts_made_ >= refuse_puts_from_->first) return refuse_puts_from_->second;
  for (const auto& [refused, code] : refused_addresses_) {
    if (refused == address) return code;
  }
  return std::nullopt;
}

bool OikEmulator::WriteValue(ValueKind kind, const TitAddress& address, Utime time, float value) {
  // After a store failure, every later put in the same run is refused without touching the store,
  // until EndBatch clears the flag.
  if (store_refusing_) {
    last_error_ = kOikErrorStore;
    return false;
  }
  // Taken before the put: whether acknowledged puts exist that a rollback could take with it.
  const bool had_batch = store_->InTransaction() && batch_puts_ > 0;
  try {
    if (!store_->InTransaction()) {
      store_->BeginBatch();
      batch_puts_ = 0;
    }
    // The store is keyed by minute: the time in seconds divided by 60.
    if (kind == ValueKind::kStored)
      store_->PutStored(address, time / 60, StoredForm(value));
    else
      store_->PutForecast(address, time / 60, StoredForm(value));
  } catch (const OikStoreError& error) {
    // SQLite rolls the whole transaction back after some failures (a full disk):
    // the puts acknowledged before this one are then gone as well.
    if (had_batch && !store_->InTransaction()) batch_lost_ = true;
    StoreFailed(error);
    store_refusing_ = true;
    return false;
  }
  // A transaction holds at most kMaxBatchPuts puts; the next put then opens a fresh one.
  if (++batch_puts_ >= kMaxBatchPuts) EndBatch();
  return true;
}

bool OikEmulator::EndBatch() {
  store_refusing_ = false;  // any other call ends the run of puts
  // With no store or no open transaction there is nothing to commit, which counts as success.
  if (!store_ || !store_->InTransaction()) return true;
  batch_puts_ = 0;
  try {
    store_->CommitBatch();
    return true;
  } catch (const OikStoreError& error) {
    // A failed commit loses the whole batch; the next CommitPuts reports it.
    batch_lost_ = true;
    StoreFailed(error);
    return false;
  }
}

void OikEmulator::cfsSetUser(std::string_view login, std::string_view) { user_ = login; }

// When ToUtime gives nothing, the time is 0.
Utime OikEmulator::uxtime() { return ToUtime(clock_.Now()).value_or(0); }

int32_t OikEmulator::tmcConnect(std::string_view server_name, std::string_view) {
  // The checks run in order: injected refusal, empty server name, opening the store, recording the
  // connection. Each failure returns -1 with its code set.
  EndBatch();
  if (refuse_connections_) {
    Fail(*refuse_connections_);
    return -1;
  }
  if (server_name.empty()) {
    Fail(kOikErrorUnreachable);
    return -1;
  }
  try {
    Store();
  } catch (const OikStoreError& error) {
    last_store_message_ = error.what();
    Fail(kOikErrorUnreachable);
    return -1;
  }
  try {
    const int32_t id = store_->AddConnection(server_name, user_, uxtime());
    open_connections_.insert(id);
    return id;
  } catch (const OikStoreError& error) {
    StoreFailed(error);
    return -1;
  }
}

int16_t OikEmulator::tmcSystemTime(int32_t connection, std::string* server_time) {
  EndBatch();
  if (!Connected(connection)) return 0;
  if (unanswered_time_) {
    Fail(*unanswered_time_);
    return 0;
  }
  // A null server_time only checks the connection and the fault hook.
  if (server_time) *server_time = FormatUtime(uxtime());
  return 1;
}

void OikEmulator::tmcDisconnect(int32_t connection) {
  EndBatch();
  // An id not opened here fails with no-connection and leaves the store alone.
  if (!open_connections_.erase(connection)) {
    Fail(kOikErrorNoConnection);
    return;
  }
  try {
    store_->RemoveConnection(connection);
  } catch (const OikStoreError& error) {
    StoreFailed(error);
  }
}

float OikEmulator::tmcAnalog(int32_t connection, const TitAddress& address,
                             std::string_view time_text) {
  EndBatch();
  if (!Connected(connection)) return kNoValueMarker;
  const auto time = ParseUtime(time_text);
  if (!time) {
    Fail(kOikErrorBadArgument);
    return kNoValueMarker;
  }
  try {
    const auto values = store_->Read(address, *time / 60);
    // The stored value comes first, then the forecast, then the no-value marker.
    return values.stored ? *values.stored : values.forecast.value_or(kNoValueMarker);
  } catch (const OikStoreError& error) {
    StoreFailed(error);
    return kNoValueMarker;
  }
}

int16_t OikEmulator::tmcSetAnalog(int32_t connection, const TitAddress& address, float value,
                                  std::string_view time_text) {
  // Counted before any check, so refused and failed puts also move the RefusePutsFrom count on.
  ++puts_made_;
  if (!Connected(connection)) return 0;
  if (const auto refusal = PutRefusal(address)) {
    Fail(*refusal);
    return 0;
  }
  const auto time = ParseUtime(time_text);
  if (!time) {
    Fail(kOikErrorBadArgument);
    return 0;
  }
  return WriteValue(ValueKind::kStored, address, *time, value) ? 1 : 0;
}

int32_t OikEmulator::tmcPerspPutAnalogs(int32_t connection, Utime time,
                                        std::span<const TitAddress> addresses,
                                        std::span<const float> values) {
  ++puts_made_;
  if (!Connected(connection)) return 0;
  // Empty spans or spans of different lengths are a bad argument.
  if (addresses.empty() || addresses.size() != values.size()) {
    Fail(kOikErrorBadArgument);
    return 0;
  }
  // Every address is checked for refusal before anything is written, so a refused address writes
  // none of the values.
  for (const TitAddress& address : addresses) {
    if (const auto refusal = PutRefusal(address)) {
      Fail(*refusal);
      return 0;
    }
  }
  for (size_t i = 0; i < addresses.size(); ++i) {
    if (!WriteValue(ValueKind::kForecast, addresses[i], time, values[i])) return 0;
  }
  return 1;
}

int16_t OikEmulator::tmcTakeRetroTit(int32_t connection, const TitAddress& address, Utime start,
                                     uint16_t count, uint32_t step,
                                     std::span<RetroRecord> records) {
  EndBatch();
  if (!Connected(connection)) return 0;
  // records must hold count + 1 entries, as the interface requires.
  if (records.size() < size_t{count} + 1) {
    Fail(kOikErrorBadArgument);
    return 0;
  }
  try {
    for (size_t k = 0; k <= count; ++k) {
      // Computed in 64 bits; a time beyond the Utime range gets the unusable flag instead of
      // wrapping around.
      const uint64_t time = uint64_t{start} + k * uint64_t{step};
      // The value the OIK holds for the hour, as tmcAnalog answers it: the
      // curve a schedule or a command put ahead of time counts as well.
      std::optional<float> value;
      if (time <= UINT32_MAX) {
        const auto held = store_->Read(address, static_cast<int64_t>(time / 60));
        value = held.stored ? held.stored : held.forecast;
      }
      records[k] = value ? RetroRecord{*value, 0} : RetroRecord{kNoValueMarker, kRetroUnusable};
    }
  } catch (const OikStoreError& error) {
    StoreFailed(error);
    return 0;
  }
  return 1;
}

Utime OikEmulator::String2Utime(std::string_view text) { return ParseUtime(text).value_or(0); }

std::string OikEmulator::Utime2Str(Utime time) { return FormatUtime(time); }

// Commits what is pending and tells whether any acknowledged put was lost since the last call; the
// lost flag is then cleared.
bool OikEmulator::CommitPuts(int32_t) {
  EndBatch();
  const bool kept = !batch_lost_;
  batch_lost_ = false;
  return kept;
}

}  // namespace trelvo
