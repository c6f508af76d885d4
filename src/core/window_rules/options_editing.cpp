/*
 * Applies edits from the options page to the in-memory options, enables saving and notifies the
 * window. Series names also rewrite the schedule grids' header cells.
 */
#include "core/window_rules/options_editing.h"

#include "core/platform/file_io.h"
#include "core/workstation.h"

namespace trelvo {

void EditOptions(Workstation& ws, const std::function<void(Options&)>& change) {
  change(ws.options);
  ws.SetSaveEnabled(true);
  ws.Changed();
}

void EditSeriesName(Workstation& ws, int row, const std::string& name) {
  // Rows outside 1…9 are ignored. Row 9 changes only the options and touches no grid header.
  if (row < 1 || row > 9) return;
  ws.options.series[row - 1].name = name;
  if (row <= 4) {
    ws.Day(ScheduleKind::kPbr).Cell(row, 0) = name;
  } else if (row <= 8) {
    // Row 6, for example, heads PPBR column 2 (6 − 4).
    ws.Day(ScheduleKind::kPpbr).Cell(row - 4, 0) = name;
  }
  ws.SetSaveEnabled(true);
  ws.Changed();
}

void EditSeriesAddress(Workstation& ws, int row, const std::string& address) {
  if (row < 1 || row > 9) return;
  EditOptions(ws, [&](Options& o) { o.series[row - 1].address = address; });
}

void EditDayDirectory(Workstation& ws, const std::string& text) {
  if (text.empty()) return;
  EditOptions(ws, [&](Options& o) { o.day_dir = WithTrailingSlash(text); });
}

}  // namespace trelvo
