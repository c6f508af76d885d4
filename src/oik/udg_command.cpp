/*
 * Runs one UDG command against the OIK. ExecuteUdgCommand opens a connection and hands it to
 * RunCommand. RunCommand chooses the window, reads the hourly records into a minute curve, puts
 * the new level from the range end onward, then puts the transition across the range and commits.
 * UdgExecution holds the window, address and counters these steps share. Refused puts are only
 * counted, while any StoppingError unwinds to ExecuteUdgCommand, which reports it and disconnects.
 */
#include "oik/udg_command.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/workstation.h"
#include "oik/oik_client.h"
#include "oik/oik_exchange.h"
#include "oik/put_schedule_value.h"
#include "oik/tit_address.h"

namespace trelvo {
namespace {

constexpr int kProgressMax = 150;
constexpr Utime kHour = 3600;

// One run of ExecuteUdgCommand on an open connection.
class UdgExecution {
 public:
  UdgExecution(Workstation& ws, OikClient& client, int32_t connection, const UdgWindow& window,
               const TitAddress& address)
      : ws_(ws), client_(client), connection_(connection), window_(window), address_(address) {}

  std::vector<RetroRecord> TakeRecords();
  void Put(const UdgPut& put);
  void AdvanceProgress(int by);
  void FillProgress();
  // Values the OIK refused: journalled and shown when there were any.
  void ReportRefusedValues();

 private:
  Workstation& ws_;
  OikClient& client_;
  const int32_t connection_;
  const UdgWindow window_;
  const TitAddress address_;
  int progress_ = 0;
  int refused_ = 0;
  std::optional<Utime> first_refused_;
  uint32_t first_error_ = 0;
};

std::vector<RetroRecord> UdgExecution::TakeRecords() {
  // A window of h hours needs h+1 records, the last being its end point: 24 hours take 25.
  std::vector<RetroRecord> records(static_cast<size_t>(window_.hours) + 1);
  if (client_.tmcTakeRetroTit(connection_, address_, window_.base,
                              static_cast<uint16_t>(window_.hours), kHour, records) != 1)
    throw StoppingError("ОИК не выдал часовые значения ТИТ " + FormatTitAddress(address_) +
                        ", код " + std::to_string(client_.tmcGetLastError()));
  // Reading the records counts as 10 progress steps.
  AdvanceProgress(10);
  return records;
}

void UdgExecution::Put(const UdgPut& put) {
  const Utime time = window_.base + 60 * static_cast<Utime>(put.minute);
  if (PutScheduleValue(client_, connection_, address_, time, put.value)) return;
  // Only the first refusal's time and error code are kept; later refusals just raise the count.
  if (refused_++ == 0) {
    first_refused_ = time;
    first_error_ = client_.tmcGetLastError();
  }
}

void UdgExecution::AdvanceProgress(int by) {
  progress_ = std::min(progress_ + by, kProgressMax);
  ws_.op().SetProgress(progress_);
}

void UdgExecution::FillProgress() {
  progress_ = kProgressMax;
  ws_.op().SetProgress(progress_);
}

void UdgExecution::ReportRefusedValues() {
  // The commit comes before the refusal report. Its failure throws, so the whole command fails,
  // not just some values.
  if (!client_.CommitPuts(connection_))
    throw StoppingError("ОИК не сохранил переданные значения, код " +
                        std::to_string(client_.tmcGetLastError()));
  if (refused_ == 0) return;
  const std::string text = "Команда УДГ: ОИК не принял значений: " + std::to_string(refused_) +
                           ", первое - на " + FormatDateTime(FromUtime(*first_refused_)) +
                           " (код " + std::to_string(first_error_) + ")";
  ws_.journal().WriteJournal(text);
  ws_.op().ShowMessage(text);
}

void RunCommand(Workstation& ws, OikClient& client, int32_t connection,
                const std::string& address_text, Utime begin, Utime end, float value,
                UdgCommandKind kind) {
  // This is midnight of the workstation clock's date, converted to OIK time by the OIK itself.
  const Utime today_midnight = client.String2Utime(FormatDate(ws.clock().Now()) + " 00:00:00");
  const UdgWindow window = ChooseUdgWindow(today_midnight, begin, end);
  const TitAddress address = ParseTitAddress(address_text);
  ws.journal().WriteJournal("Соединение установлено. Идет передача данных...");
  const auto range = RangeInWindow(window, begin, end);
  // The window and address are settled before anything is read or put, so a range outside the
  // window changes nothing.
  if (!range) throw StoppingError("Диапазон команды вне окна графика УДГ");

  UdgExecution run(ws, client, connection, window, address);
  const std::vector<float> curve = MinuteCurve(run.TakeRecords());
  // curve stays the unchanged schedule, and work gathers the new values. ApplyTransition reads the
  // new level from work at the range end.
  std::vector<float> work = curve;

  // The new level goes first because the transition ramps toward work[end_minute], which this loop
  // sets.
  for (const UdgPut& put : ApplyNewLevel(curve, work, kind, value, range->end_minute)) {
    run.Put(put);
    if (put.minute % 5 == 0) run.AdvanceProgress(1);
  }
  float current = client.tmcAnalog(connection, address, client.Utime2Str(begin));
  // With no stored value at the begin, the ramp starts from the work value at the begin minute.
  if (current == kNoValueMarker) current = work[range->begin_minute];
  for (const UdgPut& put : ApplyTransition(curve, work, kind, current, *range)) {
    run.Put(put);
    // Within the last 10 minutes of the range the bar jumps to full, so it ends full whatever the
    // step count.
    if (range->end_minute - put.minute < 10)
      run.FillProgress();
    else if (put.minute % 10 == 0)
      run.AdvanceProgress(1);
  }
  run.ReportRefusedValues();
}

}  // namespace

bool ExecuteUdgCommand(Workstation& ws, OikClient& client, const std::string& address_text,
                       Utime begin, Utime end, float value, UdgCommandKind kind) {
  if (ws.options.server_name.empty())
    ws.op().ShowMessage("Не указано имя сервера (закладка \"Настройки\")");
  // This stays empty until OikExchange returns, so the catch disconnects only a connection that
  // was opened.
  std::optional<int32_t> connection;
  try {
    ws.journal().WriteJournal("Устанавливается соединение с сервером...");
    connection = OikExchange(ws, client);
    RunCommand(ws, client, *connection, address_text, begin, end, value, kind);
  } catch (const StoppingError& error) {
    ws.op().ShowMessage("Ошибка при обмене с сервером ОИК!");
    ws.journal().WriteJournal("ERR: ошибка при обмене с срвером");
    ws.journal().WriteJournal(std::string(" ") + error.what());
    ws.journal().SetStatusText("");
    if (connection) client.tmcDisconnect(*connection);
    ws.op().SetProgress(0);
    return false;
  }
  client.tmcDisconnect(*connection);
  ws.journal().SetStatusText("");
  ws.op().SetProgress(0);
  return true;
}

}  // namespace trelvo
