/*
 * Moves the PBR and PPBR day schedules between dates and day files. A date change runs from
 * SetDateControlText to ChangeDayDate, which puts the control's text into the routed kind's day
 * and calls SwitchDay. SwitchDay may ask, saves the old day under its remembered date, and reads
 * the new file into a copy before it replaces the held day. The remembered dates are the dates
 * whose data each schedule holds. On cancel or failure they are written back into the controls and
 * date cells under loading_guard, which makes the control handlers return at once.
 */
#include "core/schedule/day_store.h"

#include "core/operator.h"
#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "core/schedule/day_schedule.h"
#include "core/workstation.h"

namespace trelvo {
namespace {

// Puts the remembered dates back into the date controls and the date cells.
void RestoreRememberedDates(Workstation& ws) {
  // CommitDateText and ChangeDayDate return at once while this is set, so putting the controls
  // back starts no new date change.
  ws.store.loading_guard = true;
  for (ScheduleKind kind : kDayKinds) {
    ws.DateControl(kind) = ws.RememberedDate(kind);
    ws.Day(kind).SetDateText(ws.RememberedDate(kind));
  }
  ws.store.loading_guard = false;
}

// The dates now shown become the dates whose data the schedules hold.
void RememberShownDates(Workstation& ws) {
  for (ScheduleKind kind : kDayKinds) ws.RememberedDate(kind) = ws.DateControl(kind);
}

}  // namespace

std::string DayFilePath(Workstation& ws, const std::string& date_text, ScheduleKind kind) {
  return DayFileName(ws.options.day_dir, date_text, kind);
}

void SaveDay(Workstation& ws, ScheduleKind kind) {
  // The remembered date, not the control's text, names the file and the date line, so a date typed
  // but not yet switched to does not move the save.
  const std::string& date = ws.RememberedDate(kind);
  WriteDayFile(DayFilePath(ws, date, kind), ws.Day(kind), date);
}

void ClearDay(Workstation& ws, ScheduleKind kind) {
  ws.Day(kind).ClearValues();
  ws.Changed();
}

void SwitchDecimalSeparator(Workstation& ws, char separator) {
  const char old = ws.decimal_separator;
  // If the separator is the same, nothing is rewritten and no change notice is sent.
  if (old == separator) return;
  ws.decimal_separator = separator;
  // Only columns 1…4 and rows 1…49 are touched, so the date, names and labels keep their
  // characters. For example, with old ',' and new '.', the text "12,5" becomes "12.5".
  for (DaySchedule& day : ws.store.days) {
    for (int c = 1; c < DaySchedule::kColumns; ++c) {
      for (int r = 1; r < DaySchedule::kRows; ++r) {
        for (char& ch : day.Cell(c, r)) {
          if (ch == old) ch = separator;
        }
      }
    }
  }
  ws.Changed();
}

ScheduleKind RoutedKind(const Workstation& ws) {
  // For example, with import_in_progress set and import_target PPBR, a change made on the PBR page
  // still routes to PPBR. Without a target, the page decides.
  if ((ws.flags.gateway_running || ws.store.import_in_progress) && ws.store.import_target)
    return *ws.store.import_target;
  return ws.active_page == Page::kPbr ? ScheduleKind::kPbr : ScheduleKind::kPpbr;
}

void CommitDateText(Workstation& ws, ScheduleKind control_kind) {
  if (ws.store.loading_guard) return;
  ws.Day(RoutedKind(ws)).SetDateText(ws.DateControl(control_kind));
  // Hides the control that lost focus, indexed by DayIndex (PBR 0, PPBR 1).
  ws.store.date_control_shown[DayIndex(control_kind)] = false;
  ws.SetSaveEnabled(true);
  ws.Changed();
}

void ChangeDayDate(Workstation& ws, ScheduleKind control_kind) {
  if (ws.store.loading_guard) return;
  CommitDateText(ws, control_kind);
  // The routed kind's own control supplies the new date. This can differ from control_kind when an
  // import routes the change elsewhere.
  SwitchDay(ws, ws.DateControl(RoutedKind(ws)));
  RememberShownDates(ws);  // nothing shown changes: SwitchDay has told the window
}

void SetDateControlText(Workstation& ws, ScheduleKind kind, const std::string& date_text) {
  // Unchanged text returns early, so the same date never triggers a save question or a reread.
  if (ws.DateControl(kind) == date_text) return;
  ws.DateControl(kind) = date_text;
  ChangeDayDate(ws, kind);
}

bool SwitchDay(Workstation& ws, const std::string& new_date_text) {
  const ScheduleKind kind = RoutedKind(ws);
  const std::string old_date = ws.RememberedDate(kind);
  bool save = true;
  // The question comes only when automatic saving is off, Сохранить is enabled and a cell was
  // edited. Otherwise save stays true and the old day is written without asking.
  if (!ws.options.auto_save && ws.save_enabled() && ws.store.day_edited) {
    const DialogButton answer =
        ws.op().ShowDialogMessage("Сохранить изменения за " + old_date + " ?", DialogType::kWarning,
                                  DialogButtons::kYesNoCancel);
    if (answer == DialogButton::kCancel) {
      RestoreRememberedDates(ws);
      ws.Changed();
      return false;
    }
    // Нет still switches but skips saving. day_edited is cleared either way, so the next switch
    // asks only after a new edit.
    save = answer == DialogButton::kYes;
    ws.store.day_edited = false;
  }
  // The new day is read aside first: a file that cannot be read leaves the day
  // shown under its own date, and a later save cannot overwrite the unread file.
  DaySchedule next = ws.Day(kind);
  // The copy keeps the date, names and labels and loses only its values, so file lines missing at
  // the end leave empty cells.
  next.ClearValues();
  try {
    if (save) {
      SaveDay(ws, kind);
      ws.settings().WriteText("CurrentDate", kind == ScheduleKind::kPbr ? "date1" : "date2",
                              old_date);
    }
    const std::string path = DayFilePath(ws, new_date_text, kind);
    // During an import nothing is read, because the import fills the cleared day. A missing file
    // gives an empty day.
    if (!ws.store.import_in_progress && FileExists(path))
      ReadDayFile(path, next, ws.decimal_separator);
  } catch (...) {
    // The dates go back to the remembered ones and the same exception is rethrown. ws.Day(kind) is
    // untouched because next was never moved in.
    RestoreRememberedDates(ws);
    ws.Changed();
    throw;
  }
  ws.Day(kind) = std::move(next);
  ws.Changed();
  return true;
}

void BringImportTargetToDay(Workstation& ws, ScheduleKind kind, const std::string& date_text) {
  // The target is set first so that RoutedKind, used by the date change below, picks this kind
  // while the gateway runs or an import is in progress.
  ws.store.import_target = kind;
  // With the same date, SetDateControlText would do nothing, so the day is cleared here for the
  // import to refill.
  if (ws.DateControl(kind) == date_text) {
    ClearDay(ws, kind);
  } else {
    SetDateControlText(ws, kind, date_text);
  }
}

}  // namespace trelvo
