#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text_forms.h"
#include "oik/command_history.h"
#include "oik/udg_curve.h"

namespace trelvo {

class OikClient;
class Workstation;

// What the operator filled in the dialog "График УДГ" and confirmed.
struct UdgCommandInput {
  UdgCommandKind kind = UdgCommandKind::kFollowSchedule;
  std::string value_text;
  std::string begin_text;  // date text, a blank, "hh:mm"
  std::string end_text;
  std::string operator_name;
};

// Shows the dialog with the latest begin of the history (nothing: no limit);
// nothing back when the operator cancelled.
using UdgCommandDialog =
    std::function<std::optional<UdgCommandInput>(const std::optional<DateTime>& latest_begin)>;

// "Создать команду…" (BitBtn5Click): the latest begin of the rows shown, the
// dialog, the kind and value kept in [UDG] and the operator's name in [FIO],
// the command executed against the UDG address of the series table, and, when
// the exchange succeeded, saved in the history. Returns true when the history
// file was written to (the grid is then loaded again). A begin in the rows or a
// value that is no date-time or number throws ConversionError.
bool CreateUdgCommand(Workstation& ws, OikClient& client,
                      const std::vector<CommandHistoryRow>& shown_rows,
                      const UdgCommandDialog& dialog);

// The value text as the float the OIK takes; ConversionError when it is none.
float UdgValue(const std::string& text);

}  // namespace trelvo
