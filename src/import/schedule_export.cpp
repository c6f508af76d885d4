/*
 * Writes a day schedule into an export file named from the object's layout 12355 number. For PBR,
 * the previous export is first kept as a pbrpred copy.
 */
#include "import/schedule_export.h"

#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "core/schedule/tit_address_table.h"
#include "core/text_forms.h"
#include "core/workstation.h"

namespace trelvo {

std::string ScheduleExportFileName(const std::string& prefix, const std::string& number) {
  // With no "." in "7", rfind gives npos and substr keeps the whole number; "7.1.2" gives "7.1".
  return prefix + number.substr(0, number.rfind('.')) + ".txt";
}

void WriteScheduleExport(Workstation& ws, ScheduleKind kind, const std::string& date_text,
                         int entry_index) {
  // The entry_index overload looks the entry up in the address table, which is read from the
  // settings' ini.
  const TitAddressTable table(ws.settings().ini());
  WriteScheduleExport(ws, kind, date_text, table.ReadTableAddrEntry(entry_index));
}

void WriteScheduleExport(Workstation& ws, ScheduleKind kind, const std::string& date_text,
                         const TableAddrEntry& entry) {
  const std::string& number = entry.Layout12355Number();
  if (number.empty()) return;
  // The number becomes part of a file name, which must stay in the day-file directory.
  if (number.find_first_of("/\\") != std::string::npos) {
    ws.journal().WriteJournal(" Файл экспорта объекта " + entry.XmlName() +
                              " не записан: номер в макете 12355 " + Quoted(number) +
                              " содержит разделитель каталогов");
    return;
  }
  const std::string& dir = ws.options.day_dir;
  std::string target;
  if (kind == ScheduleKind::kPbr) {
    target = dir + ScheduleExportFileName("pbrlast-", number);
    // The old pbrlast is copied to pbrpred before it is replaced, and only when it exists, so the
    // first PBR export leaves no pbrpred.
    if (FileExists(target)) {
      WriteFileAtomically(dir + ScheduleExportFileName("pbrpred-", number), ReadFileBytes(target));
    }
  } else {
    target = dir + ScheduleExportFileName("ppbr-", number);
  }
  WriteDayFile(target, ws.Day(kind), date_text);
}

}  // namespace trelvo
