#include "import/xml/xml_schedule_import.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "core/schedule/day_store.h"
#include "core/schedule/tit_address_table.h"
#include "core/workstation.h"
#include "import/schedule_export.h"
#include "import/xml/xml_parser.h"
#include "import/xml/xml_schedule_document.h"
#include "oik/send_schedule_to_oik.h"

namespace trelvo {
namespace {

constexpr char kDq = '"';

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A refusal by the acceptance rules: its two lines are written, and the import ends.
struct ImportRefused {};

// One import of one file.
class XmlScheduleImport {
 public:
  XmlScheduleImport(Workstation& ws, OikClient* client, const std::string& path, bool automatic)
      : ws_(ws),
        client_(client),
        path_(path),
        file_name_(FileNameOf(path)),
        automatic_(automatic),
        journal_(ws.journal()) {}

  void Run();

 private:
  bool LoadSchedule(TECXMLParser& pars);
  void ImportEntries(const TXMLItem& root);
  void ImportObject(const TXMLItem& object, const TableAddrEntry& entry);
  void CheckFirstPoint(const DateTime& t, const std::string& name);
  // The kind's date control as a date, if it holds one.
  std::optional<DateTime> TargetDate();
  void ReportDayLoaded(const std::string& date, const std::string& name, bool completed);
  void Send(bool link_last_point, const TableAddrEntry& entry, int entry_index);
  void SwitchTargetTo(const DateTime& date);
  void DeleteFile();
  void ReportFailure(const std::string& reason);
  void DiscardUnsavedPoints();

  Workstation& ws_;
  OikClient* client_;
  const std::string& path_;
  const std::string file_name_;
  const bool automatic_;
  EventJournal& journal_;
  ScheduleKind kind_ = ScheduleKind::kPbr;
  CurrentValues current_;
  int entry_index_ = 0;
  // Points written into the target's day since it was last saved.
  bool unsaved_points_ = false;
  bool unsaved_before_ = false;  // "Сохранить" was lit when the import began
  // LastPbrTime before the PBR object being imported moved it, until a day of it is stored.
  std::optional<DateTime> last_pbr_before_object_;
};

void XmlScheduleImport::Run() {
  TECXMLParser pars;
  if (!LoadSchedule(pars)) return;
  // Changes the operator had not saved before the import keep "Сохранить" lit:
  // the import saves its own days only, not the other kind's day or the options.
  unsaved_before_ = ws_.save_enabled();
  ws_.store.import_in_progress = true;
  ws_.store.import_target = kind_;
  try {
    ImportEntries(pars.Root());
  } catch (const ImportRefused&) {
  } catch (const std::exception& e) {
    ReportFailure(e.what());
    DiscardUnsavedPoints();
    // A PBR object that stopped before any of its days was stored has not been taken.
    if (last_pbr_before_object_) ws_.flags.last_pbr_time = *last_pbr_before_object_;
  }
  ws_.store.import_in_progress = false;
  ws_.Changed();
}

bool XmlScheduleImport::LoadSchedule(TECXMLParser& pars) {
  try {
    pars.LoadFromFile(path_);
  } catch (const std::exception& e) {
    ReportFailure(e.what());
    return false;
  }
  const std::string_view root = pars.Root().Name();
  if (root != "PBR" && root != "PPBR") {
    if (automatic_) {
      journal_.AddPaneLine(JournalPane::kMemIn,
                           "Файл " + file_name_ + " не содержит данных ПБР(ППБР)");
    } else {
      ws_.op().ShowDialogMessage("Файл не содержит данных ПБР(ППБР)", DialogType::kError,
                                 DialogButtons::kOk);
    }
    return false;
  }
  kind_ = root == "PPBR" ? ScheduleKind::kPpbr : ScheduleKind::kPbr;
  return true;
}

void XmlScheduleImport::ImportEntries(const TXMLItem& root) {
  const TitAddressTable table(ws_.settings().ini());
  // One read of the table for the whole file: the table cannot change while the import runs.
  const std::vector<TableAddrEntry> entries = table.ReadAll(true);
  if (entries.empty()) return;  // an empty table imports nothing and reports nothing
  const XmlScheduleObjects objects(root);
  for (entry_index_ = 0; entry_index_ < static_cast<int>(entries.size()); ++entry_index_) {
    const TableAddrEntry& entry = entries[entry_index_];
    const auto& found = objects.Named(entry.XmlName());
    for (const TXMLItem* object : found) ImportObject(*object, entry);
    if (found.empty()) {
      journal_.AddPaneLine(JournalPane::kMemIn,
                           "Данные по " + (kDq + entry.XmlName() + kDq) + " не найдены");
      journal_.WriteJournal(" Данные по " + entry.XmlName() + " не найдены");
    }
  }
  // Deleted only when every entry has been imported, so a stop loses nothing.
  if (automatic_ && ws_.import_settings.file_del && !entries.empty()) DeleteFile();
}

std::optional<DateTime> XmlScheduleImport::TargetDate() {
  return TryParseDate(ws_.DateControl(kind_));
}

void XmlScheduleImport::CheckFirstPoint(const DateTime& t, const std::string& name) {
  DateTime& last_pbr_time = ws_.flags.last_pbr_time;
  if (kind_ == ScheduleKind::kPbr) {
    if (t >= last_pbr_time) {
      last_pbr_before_object_ = last_pbr_time;
      last_pbr_time = t;
      return;
    }
    journal_.AddPaneLine(JournalPane::kMemIn,
                         "Файл " + (kDq + file_name_ + kDq) +
                             " не может быть загружен из-за наличия более позднего ПБР");
    journal_.WriteJournal(" Файл " + path_ + " не загружен из-за наличия более позднего ПБР");
    throw ImportRefused();
  }
  const DateTime tomorrow = ws_.clock().Now().DateOnly().AddDays(1);
  if (t.DateOnly() != tomorrow) {
    journal_.AddPaneLine(JournalPane::kMemIn,
                         "Данные по " + (kDq + name + kDq) +
                             " не загружены. Дата графика ППБР не соответствует следующим суткам");
    journal_.WriteJournal(" Данные по " + name +
                          " не загружены . Дата графика ППБР не соответствует следующим суткам");
    throw ImportRefused();
  }
  if (last_pbr_time.DateOnly() >= t.DateOnly()) {
    journal_.AddPaneLine(
        JournalPane::kMemIn,
        "Данные " + (kDq + name + kDq) + " не загружены. На указанную дату существует ПБР");
    journal_.WriteJournal(" Данные " + name + " не загружены. На указанную дату существует ПБР");
    throw ImportRefused();
  }
}

void XmlScheduleImport::ImportObject(const TXMLItem& object, const TableAddrEntry& entry) {
  const std::string& name = entry.XmlName();
  if (object.SubItemCount() < 2) {
    throw XmlScheduleStructureError("у объекта " + (kDq + name + kDq) + " нет списка точек");
  }
  const TXMLItem& points = object.SubItem(1);
  const int shift = ws_.import_settings.time_shift;
  bool first = true;
  bool loaded = false;
  for (int k = 0; k < points.SubItemCount(); ++k) {
    const TXMLItem& point = points.SubItem(k);
    if (point.Name() != "Time") continue;
    const DateTime t = PointTime(point, shift);
    if (first) {
      CheckFirstPoint(t, name);
      if (TargetDate() == t.DateOnly()) {
        ClearDay(ws_, kind_);
        unsaved_points_ = true;  // a stop now must bring the stored day back
      }
    }
    first = false;
    ReadPointValues(point, ws_.decimal_separator, current_);
    if (TargetDate() != t.DateOnly()) {
      if (loaded) {
        const std::string date = ws_.DateControl(kind_);
        ReportDayLoaded(date, name, true);
        if (automatic_) {
          WriteScheduleExport(ws_, kind_, date, entry);
          Send(true, entry, entry_index_);
        }
      }
      SwitchTargetTo(t.DateOnly());
      unsaved_points_ = false;  // the day left has been saved
      last_pbr_before_object_.reset();
    }
    DaySchedule& day = ws_.Day(kind_);
    const int row = PointRow(t);
    for (int c = 1; c <= 3; ++c) {
      if (!current_[c - 1].empty()) day.Cell(c, row) = current_[c - 1];
    }
    if (row == 48 && k + 1 < points.SubItemCount()) {
      // The day's 24:00 value comes from the sub-item after 23:30.
      CurrentValues end_of_day = current_;
      ReadPointValues(points.SubItem(k + 1), ws_.decimal_separator, end_of_day);
      for (int c = 1; c <= 3; ++c) {
        if (!end_of_day[c - 1].empty()) day.Cell(c, DaySchedule::kEndOfDayRow) = end_of_day[c - 1];
      }
    }
    loaded = true;
    unsaved_points_ = true;
  }
  if (!loaded) return;
  SaveDay(ws_, kind_);
  unsaved_points_ = false;
  last_pbr_before_object_.reset();
  ReportDayLoaded(ws_.DateControl(kind_), name, false);
  if (automatic_) Send(false, entry, entry_index_);
  if (!unsaved_before_) ws_.SetSaveEnabled(false);
}

void XmlScheduleImport::SwitchTargetTo(const DateTime& date) {
  const std::string text = FormatDate(date);
  SetDateControlText(ws_, kind_, text);
  // The operator may cancel the save question of the day left: the points must
  // not go into the day still shown.
  if (ws_.RememberedDate(kind_) != text) {
    throw StoppingError("смена даты на " + text + " отменена");
  }
}

void XmlScheduleImport::ReportDayLoaded(const std::string& date, const std::string& name,
                                        bool completed) {
  // The day completed by a later point and the object's last day are worded
  // with the quotes in different places.
  if (completed) {
    journal_.AddPaneLine(JournalPane::kMemIn,
                         "График за " + date + " загружен. Объект " + (kDq + name + kDq));
    journal_.WriteJournal(" Загружен график за " + date + ". Объект " + name);
  } else {
    journal_.AddPaneLine(JournalPane::kMemIn, "График за " + date + " загружен. Объект " + name);
    journal_.WriteJournal(" Загружен график за " + date + ". Объект " + (kDq + name + kDq));
  }
  ws_.Changed();
}

void XmlScheduleImport::Send(bool link_last_point, const TableAddrEntry& entry, int entry_index) {
  const std::optional<int>& connection = ws_.flags.gateway_connection;
  if (client_ == nullptr || !connection) {
    journal_.WriteJournal(" Нет соединения с ОИК: график объекта " + entry.XmlName() +
                          " не передан");
    return;
  }
  try {
    SendScheduleToOik(ws_, *client_, link_last_point, *connection, ws_.Day(kind_), kind_,
                      TransferSource::kImportSource, entry_index);
  } catch (const StoppingError& e) {
    // A transfer that stops (a malformed address) does not stop the import.
    journal_.AddPaneLine(JournalPane::kMemOut, "График за " + ws_.DateControl(kind_) +
                                                   " не передан в ОИК. Объект " +
                                                   (kDq + entry.XmlName() + kDq) + ": " + e.what());
    journal_.WriteJournal(" ОШИБКА: " + std::string(e.what()));
  }
}

void XmlScheduleImport::DeleteFile() {
  if (::unlink(path_.c_str()) != 0) {
    journal_.WriteJournal("  Файл " + (kDq + file_name_ + kDq) +
                          " не удален: " + SystemErrorText(errno));
    return;
  }
  journal_.AddPaneLine(JournalPane::kMemIn, "Файл " + (kDq + path_ + kDq) + " удален");
  journal_.WriteJournal("  Файл " + (kDq + file_name_ + kDq) + " удален");
}

void XmlScheduleImport::ReportFailure(const std::string& reason) {
  journal_.AddPaneLine(JournalPane::kMemIn,
                       "Файл " + (kDq + file_name_ + kDq) + " не загружен: " + reason);
  journal_.WriteJournal(" Файл " + path_ + " не загружен: " + reason);
  if (!automatic_) ReportStoppingError(ws_.op(), "Файл " + file_name_ + " не загружен: " + reason);
}

void XmlScheduleImport::DiscardUnsavedPoints() {
  // The part of an object read before a stop must not reach the day file by a
  // later save: the day goes back to what its file holds. The file being
  // imported stays, so nothing is lost.
  if (!unsaved_points_) return;
  ClearDay(ws_, kind_);
  const std::string path = DayFilePath(ws_, ws_.RememberedDate(kind_), kind_);
  try {
    if (FileExists(path)) ReadDayFile(path, ws_.Day(kind_), ws_.decimal_separator);
  } catch (const StoppingError& e) {
    ClearDay(ws_, kind_);
    journal_.WriteJournal(" " + std::string(e.what()));
  }
}

}  // namespace

void ImportXmlFile(Workstation& ws, OikClient* client, const std::string& path, bool automatic) {
  XmlScheduleImport(ws, client, path, automatic).Run();
}

void BitBtn7Click(Workstation& ws) {
  if (const auto path = ws.op().ChooseFileToOpen("XML-файлы |*.xml")) {
    ImportXmlFile(ws, nullptr, *path, false);
  }
}

}  // namespace trelvo
