#include "oik/manual_transfer.h"

#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/event_journal.h"
#include "core/workstation.h"
#include "oik/check_send_settings.h"
#include "oik/oik_client.h"
#include "oik/oik_exchange.h"
#include "oik/send_schedule_to_oik.h"

namespace trelvo {
namespace {

constexpr int kDaysWithoutQuestion = 7;

// The transfer's own connection, closed however the transfer ends.
struct Connection {
  Connection(OikClient& c, int32_t i) : client(c), id(i) {}
  ~Connection() { client.tmcDisconnect(id); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  OikClient& client;
  const int32_t id;
};

// False when the day is far from today and the operator answered "Нет".
bool ConfirmDistantDay(Workstation& ws, const DaySchedule& grid) {
  const DateTime day = ParseDateTime(grid.DateText());
  const int days = std::abs(day.DaysUntil(ws.clock().Now()));
  if (days <= kDaysWithoutQuestion) return true;
  const std::string question = "Разница между указанной и текущей датой составляет " +
                               std::to_string(days) + " дней!\r\n" + std::string(37, ' ') +
                               "Продолжить?";
  return ws.op().ShowDialogMessage(question, DialogType::kWarning, DialogButtons::kYesNo) ==
         DialogButton::kYes;
}

// The closing line the transfer has just added to the pane MemOut, without its time stamp.
std::string LastTransferLine(const EventJournal& journal) {
  const auto& lines = journal.PaneLines(JournalPane::kMemOut);
  if (lines.empty()) return {};
  const std::string& line = lines.back();
  const size_t stamp_end = line.find("] ");
  return stamp_end == std::string::npos ? line : line.substr(stamp_end + 2);
}

}  // namespace

bool SendShownDayToOik(Workstation& ws, OikClient& client) {
  const ScheduleKind kind = ws.active_page == Page::kPbr ? ScheduleKind::kPbr : ScheduleKind::kPpbr;
  const DaySchedule& grid = ws.Day(kind);
  if (CheckSendSettings(ws)) return false;
  try {
    if (!ConfirmDistantDay(ws, grid)) return false;
    ws.journal().WriteJournal("Устанавливается соединение с сервером...");
    const Connection connection(client, OikExchange(ws, client));
    SendScheduleToOik(ws, client, true, connection.id, grid, kind, TransferSource::kEditorSource,
                      0);
    // The operator who pressed the button sees how it ended without opening the
    // gateway page: the closing line stays in the status bar.
    ws.journal().SetStatusText(LastTransferLine(ws.journal()));
  } catch (const StoppingError& error) {
    ReportStoppingError(ws.op(), error.what());
    return false;
  }
  return true;
}

}  // namespace trelvo
