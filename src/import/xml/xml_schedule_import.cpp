#include "import/xml/xml_schedule_import.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/platform/file_io.h"
#include "core/schedule/tit_address_table.h"
#include "core/workstation.h"
#include "import/imported_day_writer.h"
#include "import/imported_file_deletion.h"
#include "import/xml/xml_parser.h"
#include "import/xml/xml_schedule_document.h"

namespace trelvo {
namespace {

constexpr char kDq = '"';

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// How the import of the file's objects ended short of a failure.
enum class ImportEnd {
  kCompleted,
  // The acceptance rules refused a schedule: its two lines are written.
  kRefused,
  // The operator kept the day shown when the target day had to change.
  kDateKept,
  // The address table has no entries: nothing imported, and the file stays.
  kEmptyTable,
};

// One import of one file: reading it and deciding what is accepted; the days
// are written by the ImportedDayWriter.
class XmlScheduleImport {
 public:
  XmlScheduleImport(Workstation& ws, OikClient* client, const std::string& path, bool automatic)
      : ws_(ws),
        client_(client),
        path_(path),
        file_name_(FileNameOf(path)),
        automatic_(automatic),
        journal_(ws.journal()) {}

  ImportOutcome Run();

 private:
  bool LoadSchedule(TECXMLParser& pars);
  ImportEnd ImportEntries(const TXMLItem& root);
  ImportEnd ImportObject(const TXMLItem& object, const TableAddrEntry& entry);
  // Whether the acceptance rules take an object whose first point is at t.
  bool Accepted(const DateTime& t, const std::string& name);
  // Says why the file stays in the import directory.
  void KeepFile(const std::string& reason);
  void Stop(const std::string& reason);
  void ReportFailure(const std::string& reason);

  Workstation& ws_;
  OikClient* client_;
  const std::string& path_;
  const std::string file_name_;
  const bool automatic_;
  EventJournal& journal_;
  ScheduleKind kind_ = ScheduleKind::kPbr;
  ImportedDayWriter* writer_ = nullptr;
  CurrentValues current_;
  // The date the operator kept when the target day had to change.
  std::string kept_date_;
  // LastPbrTime before the PBR object being imported moved it, until a day of it is stored.
  std::optional<DateTime> last_pbr_before_object_;
};

ImportOutcome XmlScheduleImport::Run() {
  TECXMLParser pars;
  if (!LoadSchedule(pars)) return ImportOutcome::kNotLoaded;
  ImportedDayWriter writer(ws_, kind_, client_);
  writer_ = &writer;
  ImportEnd end = ImportEnd::kRefused;
  try {
    end = ImportEntries(pars.Root());
    if (end == ImportEnd::kDateKept) Stop("смена даты на " + kept_date_ + " отменена");
  } catch (const std::exception& e) {
    Stop(e.what());
    end = ImportEnd::kRefused;
  }
  writer_ = nullptr;
  try {
    // What the import changed in the settings is on disk before the file goes.
    writer.Finish();
  } catch (const std::exception& e) {
    ReportFailure(e.what());
    return ImportOutcome::kNotLoaded;
  }
  if (end != ImportEnd::kCompleted) return ImportOutcome::kNotLoaded;
  // Deleted only when every entry has been imported and sent, so neither a stop
  // nor a failed transfer loses the schedule.
  if (automatic_ && ws_.import_settings.file_del) {
    if (writer.AnyTransferFailed()) {
      KeepFile("передача в ОИК выполнена с ошибками");
    } else {
      DeleteImportedFile(journal_, path_);
    }
  }
  return writer.AnyTransferFailed() ? ImportOutcome::kLoadedWithErrors : ImportOutcome::kLoaded;
}

void XmlScheduleImport::Stop(const std::string& reason) {
  ReportFailure(reason);
  writer_->RestoreAfterStop();
  // A PBR object that stopped before any of its days was stored has not been taken.
  if (last_pbr_before_object_) ws_.flags.last_pbr_time = *last_pbr_before_object_;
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

ImportEnd XmlScheduleImport::ImportEntries(const TXMLItem& root) {
  const TitAddressTable table(ws_.settings().ini());
  // One read of the table for the whole file: the table cannot change while the import runs.
  const std::vector<TableAddrEntry> entries = table.ReadAll(true);
  if (entries.empty()) return ImportEnd::kEmptyTable;  // an empty table imports nothing
  const XmlScheduleObjects objects(root);
  for (const TableAddrEntry& entry : entries) {
    const auto& found = objects.Named(entry.XmlName());
    for (const TXMLItem* object : found) {
      const ImportEnd end = ImportObject(*object, entry);
      if (end != ImportEnd::kCompleted) return end;
    }
    if (found.empty()) {
      journal_.AddPaneLine(JournalPane::kMemIn,
                           "Данные по " + (kDq + entry.XmlName() + kDq) + " не найдены");
      journal_.WriteJournal(" Данные по " + entry.XmlName() + " не найдены");
    }
  }
  return ImportEnd::kCompleted;
}

bool XmlScheduleImport::Accepted(const DateTime& t, const std::string& name) {
  DateTime& last_pbr_time = ws_.flags.last_pbr_time;
  if (kind_ == ScheduleKind::kPbr) {
    if (t >= last_pbr_time) {
      last_pbr_before_object_ = last_pbr_time;
      last_pbr_time = t;
      return true;
    }
    journal_.AddPaneLine(JournalPane::kMemIn,
                         "Файл " + (kDq + file_name_ + kDq) +
                             " не может быть загружен из-за наличия более позднего ПБР");
    journal_.WriteJournal(" Файл " + path_ + " не загружен из-за наличия более позднего ПБР");
    return false;
  }
  const DateTime tomorrow = ws_.clock().Now().DateOnly().AddDays(1);
  if (t.DateOnly() != tomorrow) {
    journal_.AddPaneLine(JournalPane::kMemIn,
                         "Данные по " + (kDq + name + kDq) +
                             " не загружены. Дата графика ППБР не соответствует следующим суткам");
    journal_.WriteJournal(" Данные по " + name +
                          " не загружены . Дата графика ППБР не соответствует следующим суткам");
    return false;
  }
  if (last_pbr_time.DateOnly() >= t.DateOnly()) {
    journal_.AddPaneLine(
        JournalPane::kMemIn,
        "Данные " + (kDq + name + kDq) + " не загружены. На указанную дату существует ПБР");
    journal_.WriteJournal(" Данные " + name + " не загружены. На указанную дату существует ПБР");
    return false;
  }
  return true;
}

ImportEnd XmlScheduleImport::ImportObject(const TXMLItem& object, const TableAddrEntry& entry) {
  ImportedDayWriter& writer = *writer_;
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
      if (!Accepted(t, name)) return ImportEnd::kRefused;
      if (writer.TargetDate() == t.DateOnly()) writer.ClearTargetDay();
    }
    first = false;
    ReadPointValues(point, ws_.decimal_separator, current_);
    if (writer.TargetDate() != t.DateOnly()) {
      if (loaded) {
        writer.ReportLoaded(name, true);
        if (automatic_) {
          writer.Export(entry);
          writer.Send(entry, true);
        }
      }
      if (writer.SwitchTo(t.DateOnly()) == DaySwitch::kCancelled) {
        kept_date_ = FormatDate(t.DateOnly());
        return ImportEnd::kDateKept;
      }
      // The day left held points of this object and has been saved: it is taken.
      if (loaded) last_pbr_before_object_.reset();
    }
    const int row = PointRow(t);
    for (int c = 1; c <= 3; ++c) {
      if (!current_[c - 1].empty()) writer.PutCell(c, row, current_[c - 1]);
    }
    if (row == 48 && k + 1 < points.SubItemCount()) {
      // The day's 24:00 value comes from the sub-item after 23:30.
      CurrentValues end_of_day = current_;
      ReadPointValues(points.SubItem(k + 1), ws_.decimal_separator, end_of_day);
      for (int c = 1; c <= 3; ++c) {
        if (!end_of_day[c - 1].empty())
          writer.PutCell(c, DaySchedule::kEndOfDayRow, end_of_day[c - 1]);
      }
    }
    loaded = true;
  }
  if (!loaded) return ImportEnd::kCompleted;
  writer.SaveTargetDay();
  last_pbr_before_object_.reset();
  writer.ReportLoaded(name, false);
  if (automatic_) writer.Send(entry, false);
  return ImportEnd::kCompleted;
}

void XmlScheduleImport::KeepFile(const std::string& reason) {
  const std::string line = "Файл " + (kDq + file_name_ + kDq) + " не удален: " + reason;
  journal_.AddPaneLine(JournalPane::kMemIn, line);
  journal_.WriteJournal("  " + line);
}

void XmlScheduleImport::ReportFailure(const std::string& reason) {
  journal_.AddPaneLine(JournalPane::kMemIn,
                       "Файл " + (kDq + file_name_ + kDq) + " не загружен: " + reason);
  journal_.WriteJournal(" Файл " + path_ + " не загружен: " + reason);
  if (!automatic_) ReportStoppingError(ws_.op(), "Файл " + file_name_ + " не загружен: " + reason);
}

}  // namespace

ImportOutcome ImportXmlFile(Workstation& ws, OikClient* client, const std::string& path,
                            bool automatic) {
  return XmlScheduleImport(ws, client, path, automatic).Run();
}

void BitBtn7Click(Workstation& ws) {
  if (const auto path = ws.op().ChooseFileToOpen("XML-файлы |*.xml")) {
    ImportXmlFile(ws, nullptr, *path, false);
  }
}

}  // namespace trelvo
