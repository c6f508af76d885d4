#include "import/schedule_export.h"

#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "core/schedule/tit_address_table.h"
#include "core/workstation.h"

namespace trelvo {

std::string ScheduleExportFileName(const std::string& prefix, const std::string& number) {
  return prefix + number.substr(0, number.rfind('.')) + ".txt";
}

void WriteScheduleExport(Workstation& ws, ScheduleKind kind, const std::string& date_text,
                         int entry_index) {
  const TitAddressTable table(ws.settings().ini());
  WriteScheduleExport(ws, kind, date_text, table.ReadTableAddrEntry(entry_index));
}

void WriteScheduleExport(Workstation& ws, ScheduleKind kind, const std::string& date_text,
                         const TableAddrEntry& entry) {
  const std::string& number = entry.Layout12355Number();
  if (number.empty()) return;
  const std::string& dir = ws.options.day_dir;
  std::string target;
  if (kind == ScheduleKind::kPbr) {
    target = dir + ScheduleExportFileName("pbrlast-", number);
    if (FileExists(target)) {
      WriteFileAtomically(dir + ScheduleExportFileName("pbrpred-", number), ReadFileBytes(target));
    }
  } else {
    target = dir + ScheduleExportFileName("ppbr-", number);
  }
  WriteDayFile(target, ws.Day(kind), date_text);
}

}  // namespace trelvo
