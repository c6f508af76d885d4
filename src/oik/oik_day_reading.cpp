/*
 * Reads a schedule day back from the OIK and compares it with what a transfer would send. First it
 * settles the columns and TIT addresses from the last transfer of that day. Then it opens a
 * connection and asks the OIK for each address's minute values from the day's start. Each column
 * is compared in turn. Two scope guards disconnect and zero the progress bar however the reading
 * ends.
 */
#include "oik/oik_day_reading.h"

#include <string>

#include "core/errors.h"
#include "core/workstation.h"
#include "oik/oik_client.h"
#include "oik/oik_exchange.h"
#include "oik/send_schedule_to_oik.h"
#include "oik/tit_address.h"

namespace trelvo {
namespace {

// Full scale of the progress bar: with 4 series it stands at 37, 75, 112 and then 150.
constexpr int kProgressMax = 150;
constexpr int kEditorColumns = 4;

// The reading's own connection, closed however the reading ends.
class ReadingConnection {
 public:
  // The connection is made in the initializer, so if OikExchange throws no object exists and no
  // disconnect is made.
  ReadingConnection(Workstation& ws, OikClient& client)
      : client_(client), id_(OikExchange(ws, client)) {}
  ~ReadingConnection() { client_.tmcDisconnect(id_); }
  ReadingConnection(const ReadingConnection&) = delete;
  ReadingConnection& operator=(const ReadingConnection&) = delete;
  int32_t id() const { return id_; }

 private:
  OikClient& client_;
  const int32_t id_;
};

// Resets the progress bar however the reading ends.
struct ProgressReset {
  explicit ProgressReset(Workstation& w) : ws(w) {}
  ~ProgressReset() { ws.op().SetProgress(0); }
  Workstation& ws;
};

bool HasValues(const DaySchedule& day, int column) {
  // Rows run from 1 to kEndOfDayRow; row 0 holds the column's name, used below as the series name.
  for (int row = 1; row <= DaySchedule::kEndOfDayRow; ++row) {
    if (!day.Cell(column, row).empty()) return true;
  }
  return false;
}

DayMinutes HeldMinutes(OikClient& client, int32_t connection, const TitAddress& address,
                       Utime start) {
  // count + 1 records at a 60 s step give minute 0 through kDayMinutes, both ends included.
  std::vector<RetroRecord> records(kDayMinutes + 1);
  if (client.tmcTakeRetroTit(connection, address, start, kDayMinutes, 60, records) != 1)
    throw StoppingError("ОИК не выдал значения ТИТ " + FormatTitAddress(address) + ", код " +
                        std::to_string(client.tmcGetLastError()));
  DayMinutes held;
  for (int m = 0; m <= kDayMinutes; ++m) {
    const RetroRecord& r = records[m];
    // A record with the unusable flag or the no-value marker leaves the minute empty, which the
    // comparison counts as missing.
    if (!(r.flags & kRetroUnusable) && r.value != kNoValueMarker) held[m] = r.value;
  }
  return held;
}

}  // namespace

std::vector<SeriesComparison> ReadDayFromOik(Workstation& ws, OikClient& client,
                                             ScheduleKind kind) {
  const DaySchedule& day = ws.Day(kind);
  // The day's values were last sent through an imported object's entry when
  // the gateway sent this very day: its addresses, and no time shift, then.
  const DayStoreState::SentDay* sent = ws.LastSent(kind, day.DateText());
  const bool imported = sent != nullptr && sent->imported;
  const TransferSource source =
      imported ? TransferSource::kImportSource : TransferSource::kEditorSource;
  // no_entry lives as long as the reference below, which binds to it only when the day was not
  // imported.
  const TableAddrEntry no_entry;
  const TableAddrEntry& entry = imported ? sent->entry : no_entry;
  // What to read is settled before the OIK is asked, so a bad date or address
  // costs no connection.
  std::vector<std::pair<int, TitAddress>> to_read;
  // An imported entry has three columns, the editor's page four.
  for (int column = 1; column <= (imported ? 3 : kEditorColumns); ++column) {
    const std::string address = TransferAddress(ws, kind, source, entry, column);
    if (address.empty() || !HasValues(day, column)) continue;
    to_read.emplace_back(column, ParseTitAddress(address));
  }
  std::vector<SeriesComparison> out;
  // With nothing to read it returns before any connection is opened.
  if (to_read.empty()) return out;
  const DateTime start = TransferDayStart(ws, day, source);

  // Declared before the connection, so on exit the connection closes first and the bar is reset
  // after it.
  ProgressReset reset(ws);
  const ReadingConnection connection(ws, client);
  const Utime start_time = StartUtime(client, start);
  int read = 0;
  for (const auto& [column, address] : to_read) {
    SeriesComparison series;
    series.column = column;
    series.name = day.Cell(column, 0);
    series.sent = FillDayMinutes(ColumnPoints(day, column, ws.decimal_separator));
    series.held = HeldMinutes(client, connection.id(), address, start_time);
    Compare(series);
    out.push_back(std::move(series));
    ws.op().SetProgress(++read * kProgressMax / static_cast<int>(to_read.size()));
  }
  return out;
}

}  // namespace trelvo
