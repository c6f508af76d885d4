#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>

#include "core/event_journal.h"
#include "core/operator.h"
#include "core/platform/clock.h"
#include "core/platform/paths.h"
#include "core/schedule/day_schedule.h"
#include "core/schedule/schedule_kind.h"
#include "core/schedule/tit_address_table.h"
#include "core/settings/import_settings.h"
#include "core/settings/settings_file.h"
#include "core/text_forms.h"

namespace trelvo {

// One row of the series table: rows 1-4 the PBR series, 5-8 the PPBR series, 9 UDG.
struct SeriesEntry {
  std::string name;
  std::string address = "0:0:0";
};

// The options page, as held in memory between saves.
struct Options {
  std::string server_name;
  std::string server_login;
  std::string server_password;  // in the clear
  bool autorun = false;
  std::array<SeriesEntry, 9> series;  // series n is series[n - 1]
  int time_shift_index = 4;           // shift in hours = index - 4
  bool auto_save = true;  // "Сохранять изменения при смене даты"
  std::string day_dir;    // ends in "/"
};

// The window geometry and page kept in the settings file.
struct WindowState {
  static constexpr int kMinWidth = 417;
  static constexpr int kMinHeight = 420;
  int width = 417;
  int height = 392;
  Page page = Page::kPbr;
  int panel6 = 188;
  bool visible = true;
  bool chart_shown = false;  // the chart under the schedule grids
};

// The two day schedules and the state of switching between days.
struct DayStoreState {
  std::array<DaySchedule, 2> days;           // PBR, PPBR
  std::array<std::string, 2> date_control;   // text of each kind's date control
  std::array<bool, 2> date_control_shown{};  // the control is shown only while picking
  std::array<std::string, 2> remembered_date;
  // The day file of the remembered date exists but could not be read: the day
  // holds nothing of it, and saving the day would write over it.
  std::array<bool, 2> file_not_read{};
  bool day_edited = false;
  bool loading_guard = false;
  std::optional<ScheduleKind> import_target;
  bool import_in_progress = false;
  // Where the last transfers of each kind put their days, the latest last
  // (the recent days only, and not kept across a restart): reading a day
  // back from the OIK asks the same addresses.
  struct SentDay {
    std::string date;
    bool imported = false;  // through the object's entry, not the options page
    TableAddrEntry entry;
  };
  static constexpr size_t kSentDaysKept = 64;
  std::array<std::deque<SentDay>, 2> sent_days;
};

// The state that several parts of the program read.
struct SharedFlags {
  bool gateway_running = false;
  std::optional<int> gateway_connection;
  bool gateway_button_enabled = true;  // ImBtn, disabled while a new file is checked
  bool mail_import_in_progress = false;
  DateTime last_pbr_time = kZeroDateTime;
};

// The one owner of the program's shared state. The window shows and edits it
// and calls the operations that take it; tests build one over a temporary
// settings file with a scripted operator and a test clock.
class Workstation {
 public:
  Workstation(InstallationPaths paths, Clock& clock, Operator& op);
  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  const InstallationPaths& paths() const { return paths_; }
  SettingsFile& settings() { return settings_; }
  EventJournal& journal() { return journal_; }
  Clock& clock() { return clock_; }
  Operator& op() { return op_; }

  DaySchedule& Day(ScheduleKind kind) { return store.days[DayIndex(kind)]; }
  // The last transfer of the kind's day of that date, if one is remembered.
  const DayStoreState::SentDay* LastSent(ScheduleKind kind, const std::string& date) const;
  void NoteSent(ScheduleKind kind, DayStoreState::SentDay sent);
  std::string& DateControl(ScheduleKind kind) { return store.date_control[DayIndex(kind)]; }
  std::string& RememberedDate(ScheduleKind kind) { return store.remembered_date[DayIndex(kind)]; }

  bool save_enabled() const { return save_enabled_; }
  void SetSaveEnabled(bool enabled);
  // Tells the window that the state it shows has changed.
  void Changed() { op_.StateChanged(); }

  std::string TodayText() { return FormatDate(clock_.Now()); }

  Options options;
  ImportSettings import_settings;
  WindowState window;
  DayStoreState store;
  SharedFlags flags;
  Page active_page = Page::kPbr;
  char decimal_separator = ',';
  bool window_properties_to_save = true;

 private:
  InstallationPaths paths_;
  Clock& clock_;
  Operator& op_;
  SettingsFile settings_;
  EventJournal journal_;
  bool save_enabled_ = false;
};

}  // namespace trelvo
