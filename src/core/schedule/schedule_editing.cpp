#include "core/schedule/schedule_editing.h"

#include "core/schedule/day_store.h"
#include "core/workstation.h"

namespace trelvo {

void EditScheduleCell(Workstation& ws, ScheduleKind kind, int column, int row,
                      const std::string& text) {
  ws.Day(kind).Cell(column, row) = text;
  if (column != 0 || (!text.empty() && !ws.options.auto_save)) ws.store.day_edited = true;
  ws.SetSaveEnabled(true);
  ws.Changed();
}

bool ClearShownDay(Workstation& ws) {
  const ScheduleKind kind = ws.active_page == Page::kPbr ? ScheduleKind::kPbr : ScheduleKind::kPpbr;
  // The whole day goes at once: the operator confirms it as any other loss of data.
  if (ws.op().ShowDialogMessage("Очистить график за " + ws.Day(kind).DateText() + "?",
                                DialogType::kConfirmation,
                                DialogButtons::kYesNo) != DialogButton::kYes)
    return false;
  ClearDay(ws, kind);
  ws.SetSaveEnabled(true);
  return true;
}

}  // namespace trelvo
