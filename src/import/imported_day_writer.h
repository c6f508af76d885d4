#pragma once

#include <optional>
#include <string>

#include "core/schedule/schedule_kind.h"
#include "core/text_forms.h"

namespace trelvo {

class DaySchedule;
class OikClient;
struct TableAddrEntry;
class Workstation;

// How a switch of the target day ended.
enum class DaySwitch {
  kSwitched,
  // The operator cancelled the save question of the day left: the target day
  // is still the one shown, and the points must not go into it.
  kCancelled,
};

// Writes imported points into the days of one schedule kind, whatever format
// they were read from: switches the target day, clears it, saves it, reports
// it, sends it into the OIK, writes its export copy, and brings the stored day
// back after a stop. While it exists the day store is in import mode for the
// kind; "Сохранить" stays lit afterwards only for changes made before the import.
class ImportedDayWriter {
 public:
  // client is the gateway's OIK link; null when the import sends nothing.
  ImportedDayWriter(Workstation& ws, ScheduleKind kind, OikClient* client);
  ~ImportedDayWriter();
  ImportedDayWriter(const ImportedDayWriter&) = delete;
  ImportedDayWriter& operator=(const ImportedDayWriter&) = delete;

  ScheduleKind kind() const { return kind_; }
  // The date the target day holds, if its date control holds a date.
  std::optional<DateTime> TargetDate() const;
  std::string TargetDateText() const;

  // The target day goes to date, the day left saved as a date change saves it.
  DaySwitch SwitchTo(const DateTime& date);
  // Empties the target day, which an object's points then fill anew.
  void ClearTargetDay();
  // Writes one cell of the target day (columns 1…3, rows 1…49).
  void PutCell(int column, int row, const std::string& text);
  // Saves the target day into its file.
  void SaveTargetDay();
  // The journal lines of a loaded day of the object: completed by a point of a
  // later day, or the object's last day.
  void ReportLoaded(const std::string& object_name, bool completed);
  // Sends the target day into the OIK as the entry's object over the gateway
  // connection; a transfer that stops is journalled and the import goes on.
  void Send(const TableAddrEntry& entry, bool link_last_point);
  // Whether a day was not sent, or not sent whole, since this writer began.
  bool AnyTransferFailed() const { return transfer_failed_; }
  // Writes the export copy of the target day for the entry's object.
  void Export(const TableAddrEntry& entry);
  // After a stop: points written since the last save are dropped and the day
  // goes back to what its file holds, so a later save cannot store half an object.
  void RestoreAfterStop();

 private:
  Workstation& ws_;
  const ScheduleKind kind_;
  OikClient* client_;
  const bool unsaved_before_;  // "Сохранить" was lit when the import began
  bool unsaved_points_ = false;
  bool transfer_failed_ = false;
};

}  // namespace trelvo
