#include "import/imported_day_writer.h"

#include "core/errors.h"
#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "core/schedule/day_store.h"
#include "core/schedule/tit_address_table.h"
#include "core/workstation.h"
#include "import/schedule_export.h"
#include "oik/send_schedule_to_oik.h"

namespace trelvo {

ImportedDayWriter::ImportedDayWriter(Workstation& ws, ScheduleKind kind, OikClient* client)
    : ws_(ws), kind_(kind), client_(client), unsaved_before_(ws.save_enabled()) {
  ws_.store.import_in_progress = true;
  ws_.store.import_target = kind_;
}

ImportedDayWriter::~ImportedDayWriter() {
  ws_.store.import_in_progress = false;
  ws_.Changed();
}

std::optional<DateTime> ImportedDayWriter::TargetDate() const {
  return TryParseDate(ws_.DateControl(kind_));
}

std::string ImportedDayWriter::TargetDateText() const { return ws_.DateControl(kind_); }

DaySwitch ImportedDayWriter::SwitchTo(const DateTime& date) {
  const std::string text = FormatDate(date);
  SetDateControlText(ws_, kind_, text);
  if (ws_.RememberedDate(kind_) != text) return DaySwitch::kCancelled;
  unsaved_points_ = false;  // the day left has been saved
  return DaySwitch::kSwitched;
}

void ImportedDayWriter::ClearTargetDay() {
  ClearDay(ws_, kind_);
  unsaved_points_ = true;  // a stop now must bring the stored day back
}

void ImportedDayWriter::PutCell(int column, int row, const std::string& text) {
  ws_.Day(kind_).Cell(column, row) = text;
  unsaved_points_ = true;
}

void ImportedDayWriter::SaveTargetDay() {
  SaveDay(ws_, kind_);
  unsaved_points_ = false;
  // The import saves its own days only, not the other kind's day or the options.
  if (!unsaved_before_) ws_.SetSaveEnabled(false);
}

void ImportedDayWriter::ReportLoaded(const std::string& object_name, bool completed) {
  EventJournal& journal = ws_.journal();
  const std::string& date = ws_.DateControl(kind_);
  // The day completed by a later point and the object's last day are worded
  // with the quotes in different places.
  if (completed) {
    journal.AddPaneLine(JournalPane::kMemIn,
                        "График за " + date + " загружен. Объект " + Quoted(object_name));
    journal.WriteJournal(" Загружен график за " + date + ". Объект " + object_name);
  } else {
    journal.AddPaneLine(JournalPane::kMemIn,
                        "График за " + date + " загружен. Объект " + object_name);
    journal.WriteJournal(" Загружен график за " + date + ". Объект " + Quoted(object_name));
  }
  ws_.Changed();
}

void ImportedDayWriter::Send(const TableAddrEntry& entry, bool link_last_point) {
  EventJournal& journal = ws_.journal();
  const std::optional<int>& connection = ws_.flags.gateway_connection;
  if (client_ == nullptr || !connection) {
    transfer_failed_ = true;
    journal.WriteJournal(" Нет соединения с ОИК: график объекта " + entry.XmlName() +
                         " не передан");
    return;
  }
  try {
    if (!SendScheduleToOik(ws_, *client_, link_last_point, *connection, ws_.Day(kind_), kind_,
                           TransferSource::kImportSource, entry))
      transfer_failed_ = true;
  } catch (const StoppingError& e) {
    transfer_failed_ = true;
    // A transfer that stops (a malformed address) does not stop the import.
    journal.AddPaneLine(JournalPane::kMemOut, "График за " + ws_.DateControl(kind_) +
                                                  " не передан в ОИК. Объект " +
                                                  Quoted(entry.XmlName()) + ": " + e.what());
    journal.WriteJournal(" ОШИБКА: " + std::string(e.what()));
  }
}

void ImportedDayWriter::Export(const TableAddrEntry& entry) {
  WriteScheduleExport(ws_, kind_, ws_.DateControl(kind_), entry);
}

void ImportedDayWriter::RestoreAfterStop() {
  // The file being imported stays where it is, so nothing is lost.
  if (!unsaved_points_) return;
  unsaved_points_ = false;
  ClearDay(ws_, kind_);
  const std::string path = DayFilePath(ws_, ws_.RememberedDate(kind_), kind_);
  try {
    if (FileExists(path)) ReadDayFile(path, ws_.Day(kind_), ws_.decimal_separator);
  } catch (const StoppingError& e) {
    ClearDay(ws_, kind_);
    ws_.journal().WriteJournal(" " + std::string(e.what()));
  }
}

}  // namespace trelvo
