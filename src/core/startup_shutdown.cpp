/*
 * Moves the workstation's persistent state between the settings file, the day files and the
 * in-memory Workstation at start-up and on save. StartUp runs ReadStartupSettings first because
 * the day-file directory read there decides where stale temporary files are removed. Only then are
 * both days loaded and the edited and save-enabled state reset. SaveSettings writes the dates,
 * saves both days and stores the options, while SaveWindowProperties and SaveGatewayState write
 * window and gateway keys separately.
 */
#include "core/startup_shutdown.h"

#include <algorithm>
#include <filesystem>

#include "core/errors.h"
#include "core/platform/autorun.h"
#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "core/schedule/day_store.h"
#include "core/settings/chart_settings.h"
#include "core/workstation.h"

namespace trelvo {
namespace {

constexpr const char* kAutoRunName = "Trelvo";

// The settings file for the autostart entry, when it is not the one beside the executable.
std::string AutoRunSettingsPath(Workstation& ws) {
  const InstallationPaths& p = ws.paths();
  // An empty result stands for the default settings file named like the executable: dir/app with
  // settings dir/app.ini gives "".
  return p.settings == WithoutExtension(p.executable) + ".ini" ? std::string() : p.settings;
}

// PBR days keep their date under date1; every other kind uses date2 in [CurrentDate].
const char* DateKey(ScheduleKind kind) { return kind == ScheduleKind::kPbr ? "date1" : "date2"; }

std::string CurrentDirectory() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  return ec ? std::string() : dir.string();
}

}  // namespace

void ReadStartupSettings(Workstation& ws) {
  SettingsFile& s = ws.settings();
  ws.import_settings = ReadImportSettings(s, CurrentDirectory());

  std::string dir = s.ReadText("DirSave", "Path");
  if (dir.empty()) {
    dir = ws.paths().default_data;
    MakeDirectories(dir);  // a failure shows later, when a day is saved there
  }
  ws.options.day_dir = WithTrailingSlash(dir);
  ws.flags.last_pbr_time = s.ReadDateTime("TimeCheck", "Val", kZeroDateTime);

  WindowState& w = ws.window;
  // Stored sizes below the window minimums are raised to them. A malformed width is reported and
  // gives 417 before the clamp.
  w.width = std::max(s.ReadIntegerText("WindowProperties", "Width", 417), WindowState::kMinWidth);
  w.height =
      std::max(s.ReadIntegerText("WindowProperties", "Height", 392), WindowState::kMinHeight);
  w.page = PageFromName(s.ReadText("WindowProperties", "Page", "PBR"));
  // Panel6 uses the silent integer read, and a negative stored value becomes 0.
  w.panel6 = std::max(0, s.ReadInteger("WindowProperties", "Panel6", 188));
  w.visible = s.ReadIniBool("WindowProperties", "Visible", true);
  w.chart_shown = ReadChartShown(s);
  ws.active_page = w.page;
}

void LoadSettingsAndDays(Workstation& ws) {
  SettingsFile& s = ws.settings();
  const DateTime today = ws.clock().Now().DateOnly();
  // loading_guard is held across the whole load of both days and cleared only once their dates are
  // settled.
  ws.store.loading_guard = true;
  for (ScheduleKind kind : kDayKinds) {
    // A missing or malformed date falls back to today. The text is normalized through FormatDate
    // before it reaches the control and the day.
    const std::string date = FormatDate(s.ReadDate("CurrentDate", DateKey(kind), today));
    ws.DateControl(kind) = date;
    ws.Day(kind).SetDateText(date);
  }
  // Each kind is read on its own. A file that cannot be read is reported and
  // marked, so that no save of the empty day is written over it.
  for (ScheduleKind kind : kDayKinds) {
    const std::string path = DayFilePath(ws, ws.Day(kind).DateText(), kind);
    // Reset first, so a kind read successfully now never stays marked from an earlier failure.
    ws.store.file_not_read[DayIndex(kind)] = false;
    try {
      if (FileExists(path)) ReadDayFile(path, ws.Day(kind), ws.decimal_separator);
    } catch (const StoppingError& e) {
      ws.Day(kind).ClearValues();
      ws.store.file_not_read[DayIndex(kind)] = true;
      ws.journal().WriteJournal("Суточный файл " + path + " не прочитан (" + e.what() +
                                "), он не будет перезаписан");
    }
  }
  for (ScheduleKind kind : kDayKinds) {
    // Any day left with an empty date text falls back to today's text, and the date control is
    // synced to what the day now holds.
    if (ws.Day(kind).DateText().empty()) ws.Day(kind).SetDateText(ws.TodayText());
    ws.DateControl(kind) = ws.Day(kind).DateText();
  }
  ws.store.loading_guard = false;

  Options& o = ws.options;
  o.server_name = s.ReadText("Server", "Name");
  o.server_login = s.ReadText("Server", "Log");
  o.server_password = s.ReadScrambled("Server", "Pas");
  o.autorun = s.ReadIniBool("AutoRun", "Val", false);
  // Called on every load, not only on change, so the system entry follows the stored setting.
  SetAutoRun(kAutoRunName, ws.paths().executable, o.autorun, AutoRunSettingsPath(ws));
  for (int n = 1; n <= 9; ++n) {
    const std::string key = "Series" + std::to_string(n);
    o.series[n - 1].address = s.ReadText("Address", key, "0:0:0");
    o.series[n - 1].name = s.ReadText("Names", key, "График " + std::to_string(n));
  }
  for (int c = 1; c <= 4; ++c) {
    // Row 0 of columns 1..4 receives series names: the PBR day takes series 1-4 and the PPBR day
    // series 5-8; series 9 goes into neither table.
    ws.Day(ScheduleKind::kPbr).Cell(c, 0) = o.series[c - 1].name;
    ws.Day(ScheduleKind::kPpbr).Cell(c, 0) = o.series[c + 3].name;
  }
  o.auto_save = s.ReadTextBool("Checked", "Res", true);
  // The time shift index must be 0..8; anything else is reported and gives 4.
  o.time_shift_index = s.ReadIntegerTextInRange("ShiftOnTime", "Hours", 4, 0, 8);
}

// Temporary files of atomic writes that a killed program left in the day-file
// directory and beside the settings file.
static void RemoveTemporaryFilesOfCutWrites(Workstation& ws) {
  std::vector<std::string> directories = {ws.options.day_dir};
  const std::string settings_dir = DirectoryOf(ws.paths().settings);
  // The settings directory is scanned too only when its name differs from the day directory.
  if (settings_dir != ws.options.day_dir) directories.push_back(settings_dir);
  for (const std::string& dir : directories) {
    for (const std::string& path : RemoveStaleTemporaryFiles(dir.empty() ? "." : dir))
      ws.journal().WriteJournal(" Удален временный файл незавершенной записи " + path);
  }
}

void StartUp(Workstation& ws) {
  ws.store.import_in_progress = false;
  ws.flags.mail_import_in_progress = false;
  ReadStartupSettings(ws);
  RemoveTemporaryFilesOfCutWrites(ws);
  LoadSettingsAndDays(ws);
  for (ScheduleKind kind : kDayKinds) ws.Day(kind).WriteTimeLabels();
  ws.SetSaveEnabled(false);
  ws.store.date_control_shown = {false, false};
  ws.store.day_edited = false;
  for (ScheduleKind kind : kDayKinds) ws.RememberedDate(kind) = ws.DateControl(kind);
  ws.Changed();
}

void SaveSettings(Workstation& ws) {
  SettingsFile& s = ws.settings();
  for (ScheduleKind kind : kDayKinds)
    s.WriteText("CurrentDate", DateKey(kind), ws.Day(kind).DateText());
  for (ScheduleKind kind : kDayKinds) SaveDay(ws, kind);
  ws.SetSaveEnabled(false);

  const Options& o = ws.options;
  s.WriteText("Server", "Name", o.server_name);
  s.WriteText("Server", "Log", o.server_login);
  s.WriteScrambled("Server", "Pas", o.server_password);
  // The autorun key and the system entry are touched only when the option differs from the stored
  // value.
  if (o.autorun != s.ReadIniBool("AutoRun", "Val", false)) {
    s.WriteIniBool("AutoRun", "Val", o.autorun);
    SetAutoRun(kAutoRunName, ws.paths().executable, o.autorun, AutoRunSettingsPath(ws));
  }
  for (int n = 1; n <= 9; ++n) {
    const std::string key = "Series" + std::to_string(n);
    s.WriteText("Address", key, o.series[n - 1].address);
    s.WriteText("Names", key, o.series[n - 1].name);
  }
  s.WriteTextBool("Checked", "Res", o.auto_save);
  s.WriteText("ShiftOnTime", "Hours", std::to_string(o.time_shift_index));
  s.WriteText("DirSave", "Path", o.day_dir);
}

void PressSave(Workstation& ws) {
  ws.store.day_edited = false;
  SaveSettings(ws);
}

void SaveWindowProperties(Workstation& ws) {
  if (!ws.window_properties_to_save) return;
  // Cleared before the writes, so a later call writes nothing even if one of these writes throws.
  ws.window_properties_to_save = false;
  SettingsFile& s = ws.settings();
  const WindowState& w = ws.window;
  s.WriteIniBool("WindowProperties", "Visible", w.visible);
  s.WriteDateTime("TimeCheck", "Val", ws.flags.last_pbr_time);
  s.WriteText("WindowProperties", "Height", std::to_string(w.height));
  s.WriteText("WindowProperties", "Width", std::to_string(w.width));
  s.WriteText("WindowProperties", "Page", PageName(ws.active_page));
  s.WriteInteger("WindowProperties", "Panel6", w.panel6);
  s.WriteText("AutoUpdate", "Check", ws.flags.gateway_running ? "1" : "0");
}

void SaveGatewayState(Workstation& ws) {
  ws.settings().WriteDateTime("TimeCheck", "Val", ws.flags.last_pbr_time);
  ws.settings().WriteText("AutoUpdate", "Check", ws.flags.gateway_running ? "1" : "0");
}

bool ConfirmClose(Workstation& ws) {
  if (!ws.save_enabled()) return true;
  const DialogButton answer = ws.op().ShowDialogMessage(
      "Сохранить изменения?", DialogType::kWarning, DialogButtons::kYesNoCancel);
  if (answer == DialogButton::kCancel) return false;
  // Any answer but Cancel lets the window close; only Yes saves first.
  if (answer == DialogButton::kYes) SaveSettings(ws);
  return true;
}

}  // namespace trelvo
