/*
 * Runs the create-command flow. The dialog is bounded by the latest begin of the rows shown, and
 * the chosen kind, value and operator are kept in the settings. The begin and end texts become OIK
 * time and the value a float, and the command is executed against series 9's address. Only when
 * execution succeeds is the command saved to the history. False means the operator cancelled or
 * the execution failed.
 */
#include "oik/create_udg_command.h"

#include "core/schedule/schedule_minutes.h"
#include "core/workstation.h"
#include "oik/oik_client.h"
#include "oik/operator_list.h"
#include "oik/udg_command.h"
#include "oik/udg_command_rules.h"

namespace trelvo {
namespace {

// Series numbers are 1-based, so the address is read at index 8.
constexpr int kUdgSeries = 9;

}  // namespace

float UdgValue(const std::string& text) {
  // The value field takes only the decimal comma; the range is a schedule cell's.
  return ScheduleCellValue(text, ',');
}

bool CreateUdgCommand(Workstation& ws, OikClient& client,
                      const std::vector<CommandHistoryRow>& shown_rows,
                      const UdgCommandDialog& dialog) {
  const std::optional<DateTime> latest_begin = LatestBegin(shown_rows);
  const std::optional<UdgCommandInput> input = dialog(latest_begin);
  if (!input) return false;

  SettingsFile& settings = ws.settings();
  // The kind and value are written before execution, so they are kept even when the command then
  // fails.
  settings.WriteText("UDG", "Cmd", std::to_string(static_cast<int>(input->kind)));
  settings.WriteText("UDG", "Val", input->value_text);
  RememberOperator(settings, input->operator_name);

  const Utime begin = client.String2Utime(input->begin_text);
  const Utime end = client.String2Utime(input->end_text);
  const float value = UdgValue(input->value_text);
  if (!ExecuteUdgCommand(ws, client, ws.options.series[kUdgSeries - 1].address, begin, end, value,
                         input->kind))
    return false;

  const DateTime now = ws.clock().Now();
  const CommandFields command{FormatDate(now) + " " + FormatTimeField(now),
                              std::to_string(static_cast<int>(input->kind)),
                              input->begin_text,
                              input->end_text,
                              input->value_text,
                              input->operator_name};
  // The result of the save is not checked: true means the file was written to, even if SaveCommand
  // reported a failure.
  SaveCommand(ws.op(), ws.paths().history, command);
  return true;
}

}  // namespace trelvo
