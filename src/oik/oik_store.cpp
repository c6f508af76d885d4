/*
 * Implements OikStore over one SQLite connection. The constructor opens the file, switches an
 * on-disk store to WAL, creates the three tables and prepares every statement once. Each public
 * method then binds its parameters into its own prepared Statement and steps it, and every
 * Statement is reset after use so that no read keeps a lock between calls. A batch is a plain
 * BEGIN followed later by COMMIT. The destructor commits a batch still open, and Close finalizes
 * the statements before the database handle.
 */
#include "oik/oik_store.h"

#include <sqlite3.h>

#include <cstdint>

#include "core/platform/file_io.h"

namespace trelvo {
namespace {

// The key (address, minute) lets each put statement upsert one row per minute while touching only
// its own column, so a stored and a forecast value for the same minute share a row; a NULL column
// means no value of that kind. AUTOINCREMENT keeps connection ids from being reused after a row is
// deleted.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tit_value (
  address INTEGER NOT NULL,  -- a1 << 32 | a2 << 16 | a3
  minute INTEGER NOT NULL,   -- Utime / 60
  stored REAL,
  forecast REAL,
  PRIMARY KEY (address, minute)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS connection (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  server TEXT NOT NULL,
  user TEXT NOT NULL,
  opened INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS emulator_state (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL);
)sql";

// Packs the three address parts into one key; for 1:2:3 it is 4294967296 + 131072 + 3 =
// 4295098371. The parts stay apart only while a2 and a3 fit in 16 bits.
int64_t AddressKey(const TitAddress& a) {
  return (int64_t{a.a1} << 32) | (int64_t{a.a2} << 16) | int64_t{a.a3};
}

// How long a write waits for another process that holds the store.
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

// A prepared statement, reset after every use so that it holds no lock.
class OikStore::Statement {
 public:
  // A preparation failure throws through Fail, and the constructor's catch then closes the store
  // together with the statements prepared so far.
  Statement(OikStore& store, const char* sql) : store_(store) {
    if (sqlite3_prepare_v3(store.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
        SQLITE_OK)
      store.Fail("не удалось подготовить запрос");
  }
  ~Statement() { sqlite3_finalize(stmt_); }

  Statement& Bind(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  // An empty optional binds NULL, which is how PutStored and PutForecast clear a value.
  Statement& Bind(int index, std::optional<float> value) {
    if (value)
      sqlite3_bind_double(stmt_, index, *value);
    else
      sqlite3_bind_null(stmt_, index);
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view only has to live through this call.
  Statement& Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }

  // Runs a statement that returns no rows.
  void Run(std::string_view what) {
    // The reset comes before the result is checked, so the statement holds no lock even when Fail
    // then throws.
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) store_.Fail(what);
  }
  // Steps to the next row; false at the end. Reset() must follow the last row.
  bool Next(std::string_view what) {
    // On a row the statement stays active and keeps its read open; a caller that wants only one
    // row must call Reset itself, as Read and LoadLastError do.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) store_.Fail(what);
    return false;
  }
  void Reset() { sqlite3_reset(stmt_); }

  int64_t Integer(int column) { return sqlite3_column_int64(stmt_, column); }
  // A NULL column becomes an empty optional, so a missing value is told apart from 0.
  std::optional<float> Value(int column) {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    return static_cast<float>(sqlite3_column_double(stmt_, column));
  }

 private:
  OikStore& store_;
  sqlite3_stmt* stmt_ = nullptr;
};

// kOpenExisting reports a missing file with its own message; ":memory:" skips the check because it
// names no file.
OikStore::OikStore(const std::string& path, Opening opening) : path_(path) {
  const bool in_memory = path == ":memory:";
  if (opening == Opening::kOpenExisting && !in_memory && !FileExists(path))
    throw OikStoreError("Хранилище ОИК не найдено: " + path);
  // With NOMUTEX SQLite does no locking on this connection, so one store object must not be used
  // from two threads at once.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (opening == Opening::kOpenOrCreate) flags |= SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can fail and still hand back a handle, which must be closed; a null handle
    // means none could be allocated.
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "нет памяти";
    sqlite3_close(db_);
    throw OikStoreError("Не удалось открыть хранилище ОИК " + path + ": " + reason);
  }
  // A half-built object gets no destructor call, so any throw from here on has to close the handle
  // before it is rethrown.
  try {
    // A statement waits up to 5 s for a lock held by another process before it fails as busy.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (!in_memory) {
      // WAL and NORMAL sync are set only for a file, because an in-memory database has no journal
      // to switch.
      Execute("PRAGMA journal_mode=WAL");
      Execute("PRAGMA synchronous=NORMAL");
    }
    Execute(kSchema);
    put_stored_ = std::make_unique<Statement>(
        *this,
        "INSERT INTO tit_value(address, minute, stored) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(address, minute) DO UPDATE SET stored = excluded.stored");
    put_forecast_ = std::make_unique<Statement>(
        *this,
        "INSERT INTO tit_value(address, minute, forecast) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(address, minute) DO UPDATE SET forecast = excluded.forecast");
    read_ = std::make_unique<Statement>(
        *this, "SELECT stored, forecast FROM tit_value WHERE address = ?1 AND minute = ?2");
    // Rows whose two values have both been cleared are left out, so ReadRange returns only minutes
    // with something in them.
    read_range_ = std::make_unique<Statement>(
        *this,
        "SELECT minute, stored, forecast FROM tit_value WHERE address = ?1 AND minute BETWEEN ?2 "
        "AND ?3 AND (stored IS NOT NULL OR forecast IS NOT NULL) ORDER BY minute");
    add_connection_ = std::make_unique<Statement>(
        *this, "INSERT INTO connection(server, user, opened) VALUES(?1, ?2, ?3)");
    remove_connection_ = std::make_unique<Statement>(*this, "DELETE FROM connection WHERE id = ?1");
    save_error_ = std::make_unique<Statement>(
        *this, "INSERT OR REPLACE INTO emulator_state(name, value) VALUES('last_error', ?1)");
    load_error_ = std::make_unique<Statement>(
        *this, "SELECT value FROM emulator_state WHERE name = 'last_error'");
    begin_ = std::make_unique<Statement>(*this, "BEGIN");
    commit_ = std::make_unique<Statement>(*this, "COMMIT");
  } catch (...) {
    Close();
    throw;
  }
}

// A batch still open is committed rather than dropped. If the commit fails, CommitBatch has
// already rolled it back, and the error is swallowed because the destructor cannot throw.
OikStore::~OikStore() {
  if (InTransaction()) {
    try {
      CommitBatch();
    } catch (const OikStoreError&) {
      // Nobody is left to tell; the batch was rolled back.
    }
  }
  Close();
}

void OikStore::Close() {
  // Statements go before the database they belong to.
  for (auto* statement : {&put_stored_, &put_forecast_, &read_, &read_range_, &add_connection_,
                          &remove_connection_, &save_error_, &load_error_, &begin_, &commit_})
    statement->reset();
  // sqlite3_close accepts a null handle, so calling Close twice does no harm.
  sqlite3_close(db_);
  db_ = nullptr;
}

void OikStore::Fail(std::string_view what) const {
  throw OikStoreError("Хранилище ОИК " + path_ + ": " + std::string(what) + ": " +
                      sqlite3_errmsg(db_));
}

void OikStore::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail("не удалось подготовить хранилище");
}

void OikStore::PutValue(Statement& statement, const TitAddress& address, int64_t minute,
                        std::optional<float> value) {
  statement.Bind(1, AddressKey(address)).Bind(2, minute).Bind(3, value).Run("запись значения");
}

void OikStore::PutStored(const TitAddress& address, int64_t minute, std::optional<float> value) {
  PutValue(*put_stored_, address, minute, value);
}

void OikStore::PutForecast(const TitAddress& address, int64_t minute, std::optional<float> value) {
  PutValue(*put_forecast_, address, minute, value);
}

// A minute with no row comes back with both values empty; after the one row, Reset ends the read.
OikStore::MinuteValues OikStore::Read(const TitAddress& address, int64_t minute) {
  MinuteValues out;
  out.minute = minute;
  read_->Bind(1, AddressKey(address)).Bind(2, minute);
  if (read_->Next("чтение значения")) {
    out.stored = read_->Value(0);
    out.forecast = read_->Value(1);
    read_->Reset();
  }
  return out;
}

std::vector<OikStore::MinuteValues> OikStore::ReadRange(const TitAddress& address,
                                                        int64_t first_minute, int64_t last_minute) {
  std::vector<MinuteValues> out;
  read_range_->Bind(1, AddressKey(address)).Bind(2, first_minute).Bind(3, last_minute);
  while (read_range_->Next("чтение значений")) {
    out.push_back({read_range_->Integer(0), read_range_->Value(1), read_range_->Value(2)});
  }
  return out;
}

int32_t OikStore::AddConnection(std::string_view server, std::string_view user, Utime opened) {
  add_connection_->Bind(1, server).Bind(2, user).Bind(3, int64_t{opened}).Run("запись соединения");
  // This is the id that AUTOINCREMENT just gave the row; ids beyond int32 cannot be returned as
  // connection numbers.
  const int64_t id = sqlite3_last_insert_rowid(db_);
  if (id > INT32_MAX)
    throw OikStoreError("Хранилище ОИК " + path_ + ": исчерпаны номера соединений");
  return static_cast<int32_t>(id);
}

void OikStore::RemoveConnection(int32_t id) {
  remove_connection_->Bind(1, int64_t{id}).Run("удаление соединения");
}

void OikStore::SaveLastError(uint32_t code) {
  save_error_->Bind(1, int64_t{code}).Run("запись кода ошибки");
}

uint32_t OikStore::LoadLastError() {
  uint32_t code = 0;
  // When no error code has been saved yet, the result is 0.
  if (load_error_->Next("чтение кода ошибки")) {
    code = static_cast<uint32_t>(load_error_->Integer(0));
    load_error_->Reset();
  }
  return code;
}

void OikStore::BeginBatch() { begin_->Run("начало записи"); }

void OikStore::CommitBatch() {
  try {
    commit_->Run("запись пакета значений");
  } catch (const OikStoreError&) {
    // A failed COMMIT can leave the transaction open; end it so the next batch starts clean.
    if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// sqlite3_get_autocommit returns 0 inside an explicit transaction; a closed store counts as being
// in no transaction.
bool OikStore::InTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

}  // namespace trelvo
