/*
 * Puts a day's schedule grid into the OIK point by point. SendScheduleToOik works out the day
 * start, builds a Transfer, and sends each object column through SendObject. SendObject puts every
 * filled half-hour row with PutRow and the minute ramp to the next filled row. Transfer then
 * commits. TransferEnd is built first, so its destructor runs on every exit, including a
 * ConversionError thrown mid-transfer: it commits what was put and clears the progress bar and
 * status text. Transfer's error flag chooses the closing journal lines.
 */
#include "oik/send_schedule_to_oik.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/errors.h"
#include "core/schedule/day_schedule.h"
#include "core/schedule/schedule_minutes.h"
#include "core/schedule/tit_address_table.h"
#include "core/workstation.h"
#include "oik/oik_client.h"
#include "oik/put_schedule_value.h"

namespace trelvo {
namespace {

// This is the progress bar's ceiling. Every row of every object adds one step, and the count stops
// here.
constexpr int kProgressMax = 150;
// Filled rows are half an hour apart, and LinkLastPoint reaches back exactly this far.
constexpr Utime kHalfHour = 1800;
constexpr Utime kMinute = 60;
constexpr const char* kPutFailed = " ОШИБКА: Не удалось поместить значение графика в ОИК: ";

struct AddressTexts {
  std::string pbr;
  std::string ppbr;
};

// Options series entries column-1 hold the PBR addresses and column+3 the PPBR ones, so column 2
// takes series[1] and series[5].
AddressTexts EditorAddresses(const Workstation& ws, int column) {
  return {ws.options.series[column - 1].address, ws.options.series[column + 3].address};
}

// Columns 1, 2, 3 of an imported day are the object's minimum, value and maximum.
AddressTexts ImportAddresses(const TableAddrEntry& entry, int column) {
  using F = TableAddrEntry;
  // These tables are indexed by column-1, so column must be 1…3. Column 2 picks kPbrAddress and
  // kPpbrAddress.
  static constexpr F::Field kPbr[] = {F::kPbrMinAddress, F::kPbrAddress, F::kPbrMaxAddress};
  static constexpr F::Field kPpbr[] = {F::kPpbrMinAddress, F::kPpbrAddress, F::kPpbrMaxAddress};
  return {entry.fields[kPbr[column - 1]], entry.fields[kPpbr[column - 1]]};
}

// One run of SendScheduleToOik.
class Transfer {
 public:
  // Only ppbr_ changes what is put: with it set, every value also goes to the PBR address as a
  // copy.
  Transfer(Workstation& ws, OikClient& client, int32_t connection, const DaySchedule& grid,
           ScheduleKind kind, bool link_last_point)
      : ws_(ws),
        client_(client),
        connection_(connection),
        grid_(grid),
        ppbr_(kind == ScheduleKind::kPpbr),
        link_last_point_(link_last_point) {}

  // This must run before SendObject. t0_ is the OIK time of row 1, and every put time is t0_ plus
  // a minute offset.
  void SetStart(const DateTime& start);
  void SendObject(int column, const AddressTexts& addresses);
  // Makes the puts durable; false (and the error journalled) when the OIK lost some.
  void Commit();
  bool had_errors() const { return had_errors_; }

 private:
  void AdvanceProgress();
  void PutRow(int column, int row, const TitAddress& target,
              const std::optional<TitAddress>& duplicate);
  // A value between two points; whether the OIK took it is not checked.
  void PutRampValue(const TitAddress& target, const std::optional<TitAddress>& duplicate,
                    Utime time, float value);
  void LinkLastPoint(int row, const TitAddress& target, const std::optional<TitAddress>& duplicate,
                     Utime t, float value);
  float RowValue(int column, int row) const {
    return ScheduleCellValue(grid_.Cell(column, row), ws_.decimal_separator);
  }

  Workstation& ws_;
  OikClient& client_;
  const int32_t connection_;
  const DaySchedule& grid_;
  const bool ppbr_;
  const bool link_last_point_;
  // start_ is kept as a DateTime so LinkLastPoint can build the reference time text. t0_ is the
  // same moment in OIK time.
  DateTime start_;
  Utime t0_ = 0;
  int progress_ = 0;
  // A refused point or a failed commit sets this flag; a refused ramp value never does.
  bool had_errors_ = false;
};

void Transfer::SetStart(const DateTime& start) {
  start_ = start;
  t0_ = StartUtime(client_, start_);
}

void Transfer::AdvanceProgress() {
  progress_ = std::min(progress_ + 1, kProgressMax);
  ws_.op().SetProgress(progress_);
}

void Transfer::SendObject(int column, const AddressTexts& addresses) {
  // Row 0 holds the object's name. An object without an address of the day's kind returns before
  // any journal line.
  const std::string& name = grid_.Cell(column, 0);
  TitAddress target;
  std::optional<TitAddress> duplicate;
  if (!ppbr_) {
    if (addresses.pbr.empty()) return;
    ws_.journal().WriteJournal(" Передача данных: ПБР, " + name);
    target = ParseTitAddress(addresses.pbr);
  } else {
    if (addresses.ppbr.empty()) return;
    ws_.journal().WriteJournal(" Передача данных: ППБР, " + name);
    target = ParseTitAddress(addresses.ppbr);
    // The PBR text is parsed even for a PPBR day, so an empty or non-numeric PBR address throws
    // ConversionError here.
    duplicate = ParseTitAddress(addresses.pbr);
  }
  // Only the object's first filled row is linked; empty rows before it do not count as points.
  bool first_point = true;
  for (int row = 1; row <= DaySchedule::kEndOfDayRow; ++row) {
    // Every row advances the bar, empty or not, so each object adds kEndOfDayRow steps until
    // kProgressMax.
    AdvanceProgress();
    if (grid_.Cell(column, row).empty()) continue;
    if (link_last_point_ && first_point)
      LinkLastPoint(row, target, duplicate, t0_ + RowMinute(row) * kMinute, RowValue(column, row));
    first_point = false;
    PutRow(column, row, target, duplicate);
  }
}

void Transfer::PutRow(int column, int row, const TitAddress& target,
                      const std::optional<TitAddress>& duplicate) {
  const std::string& text = grid_.Cell(column, row);
  const float value = RowValue(column, row);
  const Utime t = t0_ + RowMinute(row) * kMinute;
  if (!PutScheduleValue(client_, connection_, target, t, value)) {
    had_errors_ = true;
    // The journal line names the row's label from column 0, the cell text and the OIK's last error
    // code.
    ws_.journal().WriteJournal(std::string(kPutFailed) + ", " + grid_.Cell(0, row) + ", " + text +
                               " " + std::to_string(client_.tmcGetLastError()));
  }
  // The copy is checked on its own, so a refused copy flags errors even when the main put
  // succeeded.
  if (duplicate && !PutScheduleValue(client_, connection_, *duplicate, t, value)) {
    had_errors_ = true;
    ws_.journal().WriteJournal(std::string(kPutFailed) + "Дублирование ППБР");
  }
  // The ramp to the next point; a ramp value the OIK refuses is not reported:
  // the points themselves are.
  const auto value_of = [&](int next) -> std::optional<float> {
    // An empty next cell gives nullopt, and ForEachRampMinute uses that to decide how far the ramp
    // runs.
    if (grid_.Cell(column, next).empty()) return std::nullopt;
    return RowValue(column, next);
  };
  ForEachRampMinute(row, value, value_of, [&](int minute, float ramp_value) {
    // Ramp minutes are offsets from t0_ like RowMinute, converted to seconds here.
    PutRampValue(target, duplicate, t0_ + minute * kMinute, ramp_value);
  });
}

void Transfer::PutRampValue(const TitAddress& target, const std::optional<TitAddress>& duplicate,
                            Utime time, float value) {
  // The results are ignored on purpose, so neither the error flag nor the journal sees a refused
  // ramp value.
  PutScheduleValue(client_, connection_, target, time, value);
  if (duplicate) PutScheduleValue(client_, connection_, *duplicate, time, value);
}

void Transfer::LinkLastPoint(int row, const TitAddress& target,
                             const std::optional<TitAddress>& duplicate, Utime t, float value) {
  // Row r lies (r-1) half hours after the start, so this reference is half an hour before the
  // point. For row 1 it is the start minus 30 minutes, in the previous day.
  const DateTime reference =
      DateTime::FromSeconds(start_.ToSeconds() + (row - 1) * int64_t{kHalfHour} - kHalfHour);
  const float previous = client_.tmcAnalog(connection_, target, FormatDateTime(reference));
  // With no stored value nothing is put, the journal says so, and the transfer goes on with the
  // point itself.
  if (previous == kNoValueMarker) {
    ws_.journal().WriteJournal(" Соединение с последней точкой: нет значения.");
    return;
  }
  // j runs from 1 to 29, filling only the minutes strictly between the stored value and the point.
  // The point itself is put by PutRow right after.
  for (int j = 1; j < 30; ++j)
    PutRampValue(target, duplicate, t - kHalfHour + kMinute * j, RampValue(previous, value, 30, j));
  ws_.journal().WriteJournal(" Соединение с последней точкой: выполнено.");
}

void Transfer::Commit() {
  // A true result means every value put so far is durable, and nothing is journalled.
  if (client_.CommitPuts(connection_)) return;
  had_errors_ = true;
  ws_.journal().WriteJournal(" ОШИБКА: ОИК не сохранил переданные значения графика " +
                             std::to_string(client_.tmcGetLastError()));
}

// Resets the progress bar and the status text however the transfer ends, and
// makes the values already put durable when it stops on an error.
class TransferEnd {
 public:
  TransferEnd(Workstation& ws, OikClient& client, int32_t connection)
      : ws_(ws), client_(client), connection_(connection) {}
  // This runs on return and on a thrown ConversionError alike. On the normal path Transfer::Commit
  // has already committed, and Committed() stops a second commit.
  ~TransferEnd() {
    if (!committed_) client_.CommitPuts(connection_);
    ws_.op().SetProgress(0);
    ws_.journal().SetStatusText("");
  }
  void Committed() { committed_ = true; }

 private:
  Workstation& ws_;
  OikClient& client_;
  int32_t connection_;
  bool committed_ = false;
};

}  // namespace

DateTime TransferDayStart(const Workstation& ws, const DaySchedule& grid, TransferSource source) {
  DateTime start = ParseDateTime(grid.DateText());
  if (source == TransferSource::kEditorSource) {
    // Index 4 means no shift: index 7 starts the day 3 hours later, and index 0 starts it 4 hours
    // earlier.
    start =
        DateTime::FromSeconds(start.ToSeconds() + int64_t{ws.options.time_shift_index - 4} * 3600);
  }
  // Seconds are dropped so that t0_ and every put time fall on whole minutes.
  start.second = 0;
  // The day, the half hour before it for the link and the 24:00 point must fit the Utime range.
  if (start.ToSeconds() < 86400 || !ToUtime(start.AddDays(2)))
    throw ConversionError("Дата \"" + FormatDate(start) + "\" вне диапазона времени ОИК");
  return start;
}

Utime StartUtime(OikClient& client, const DateTime& start) {
  // The OIK's own text conversion decides the time, the same way it reads the times of its other
  // text calls.
  return client.String2Utime(FormatDate(start) + " " + FormatHourMinute(start.hour, start.minute));
}

std::string TransferAddress(const Workstation& ws, ScheduleKind kind, TransferSource source,
                            const TableAddrEntry& entry, int column) {
  const AddressTexts addresses = source == TransferSource::kEditorSource
                                     ? EditorAddresses(ws, column)
                                     : ImportAddresses(entry, column);
  return kind == ScheduleKind::kPbr ? addresses.pbr : addresses.ppbr;
}

bool SendScheduleToOik(Workstation& ws, OikClient& client, bool link_last_point, int32_t connection,
                       const DaySchedule& grid, ScheduleKind kind, TransferSource source,
                       const TableAddrEntry& entry) {
  // It is constructed before anything can throw, so its destructor covers every exit, including
  // the throw from TransferDayStart.
  TransferEnd end(ws, client, connection);
  ws.journal().WriteJournal("Соединение установлено. Идет передача данных...");

  Transfer transfer(ws, client, connection, grid, kind, link_last_point);
  transfer.SetStart(TransferDayStart(ws, grid, source));
  // The day is noted before any object is sent, so a day that stops on a ConversionError is still
  // noted as sent.
  ws.NoteSent(kind, {grid.DateText(), source == TransferSource::kImportSource, entry});

  if (source == TransferSource::kEditorSource) {
    // Operator grids have four object columns, and an imported day has three (minimum, value,
    // maximum).
    for (int column = 1; column <= 4; ++column)
      transfer.SendObject(column, EditorAddresses(ws, column));
  } else {
    for (int column = 1; column <= 3; ++column)
      transfer.SendObject(column, ImportAddresses(entry, column));
  }
  transfer.Commit();
  // This is marked even when Commit failed; that failure has already set the error flag and been
  // journalled once.
  end.Committed();

  // The closing lines name the entry's object even for an editor day.
  const std::string& name = entry.XmlName();
  const std::string& date = grid.DateText();
  if (!transfer.had_errors()) {
    ws.journal().WriteJournal(" Передача выполнена успешно.\r\n");
    ws.journal().AddPaneLine(JournalPane::kMemOut,
                             "График за " + date + " помещен в ОИК. Объект \"" + name + "\"");
    return true;
  }
  ws.journal().WriteJournal(" Передача выполнена с ошибками!\r\n");
  ws.journal().AddPaneLine(JournalPane::kMemOut,
                           "График за " + date + "передан с ошибками!. Объект \"" + name + "\"");
  return false;
}

bool SendScheduleToOik(Workstation& ws, OikClient& client, bool link_last_point, int32_t connection,
                       const DaySchedule& grid, ScheduleKind kind, TransferSource source,
                       int entry_key) {
  // The entry is read from the [TableAddr] settings for each call and then handed to the overload
  // above.
  const TableAddrEntry entry = TitAddressTable(ws.settings().ini()).ReadTableAddrEntry(entry_key);
  return SendScheduleToOik(ws, client, link_last_point, connection, grid, kind, source, entry);
}

}  // namespace trelvo
