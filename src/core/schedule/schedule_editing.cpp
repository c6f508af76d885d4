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

void ClearShownDay(Workstation& ws) {
  ClearDay(ws, ws.active_page == Page::kPbr ? ScheduleKind::kPbr : ScheduleKind::kPpbr);
  ws.SetSaveEnabled(true);
}

}  // namespace trelvo
