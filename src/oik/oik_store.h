#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "oik/tit_address.h"
#include "oik/utime.h"

struct sqlite3;

namespace trelvo {

// A store that could not be opened, read or written; the message is Russian
// and names the store file.
class OikStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The emulator's SQLite store: per TIT address and minute the stored and the
// forecast value, the open connections and the last error code. On disk it
// runs in WAL mode, so a reader in another process never waits for a writer;
// ":memory:" gives a store that lives as long as the object.
class OikStore {
 public:
  enum class Opening { kOpenOrCreate, kOpenExisting };

  struct MinuteValues {
    int64_t minute = 0;  // Utime / 60
    std::optional<float> stored;
    std::optional<float> forecast;
  };

  // Throws OikStoreError.
  explicit OikStore(const std::string& path, Opening opening = Opening::kOpenOrCreate);
  ~OikStore();
  OikStore(const OikStore&) = delete;
  OikStore& operator=(const OikStore&) = delete;

  const std::string& path() const { return path_; }

  // The writes and reads below throw OikStoreError. A value of nothing clears it.
  void PutStored(const TitAddress& address, int64_t minute, std::optional<float> value);
  void PutForecast(const TitAddress& address, int64_t minute, std::optional<float> value);
  MinuteValues Read(const TitAddress& address, int64_t minute);
  // Minutes first … last that hold a stored or a forecast value, in order.
  std::vector<MinuteValues> ReadRange(const TitAddress& address, int64_t first_minute,
                                      int64_t last_minute);

  int32_t AddConnection(std::string_view server, std::string_view user, Utime opened);
  void RemoveConnection(int32_t id);
  void SaveLastError(uint32_t code);
  uint32_t LoadLastError();

  // Groups the following writes into one transaction until CommitBatch.
  void BeginBatch();
  // Throws OikStoreError after rolling the batch back when it cannot be written.
  void CommitBatch();
  // True while a transaction is open; SQLite rolls one back by itself after
  // some failures (a full disk), which this shows.
  bool InTransaction() const;

 private:
  class Statement;
  [[noreturn]] void Fail(std::string_view what) const;
  void Close();
  void Execute(const char* sql);
  void PutValue(Statement& statement, const TitAddress& address, int64_t minute,
                std::optional<float> value);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statement> put_stored_, put_forecast_, read_, read_range_, add_connection_,
      remove_connection_, save_error_, load_error_, begin_, commit_;
};

}  // namespace trelvo
