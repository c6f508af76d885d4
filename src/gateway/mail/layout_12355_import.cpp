/*
 * Imports a parsed 12355 layout into PPBR days through an ImportedDayWriter.
 * ImportLayout12355Letter checks the prefix and that the date is today or tomorrow, switches the
 * writer to that date, sets the decimal separator and feeds each entry of the TIT address table to
 * Layout12355Import. For each entry, ImportEntry reads three series and places their half-hour
 * points into rows of the target day; when a point falls on a new date, the day so far is saved,
 * reported, sent and exported before the next is started. A cancelled switch or an exception
 * restores the writer's shown day.
 */
#include "gateway/mail/layout_12355_import.h"

#include <array>
#include <optional>
#include <vector>

#include "core/schedule/day_schedule.h"
#include "core/schedule/day_store.h"
#include "core/schedule/tit_address_table.h"
#include "core/workstation.h"
#include "gateway/mail/layout_12355_text.h"
#include "import/imported_day_writer.h"

namespace trelvo {
namespace {

using Series = std::optional<std::vector<std::string>>;

// Each message goes to the kMemIn pane and, with a leading blank, to WriteJournal.
void Report(EventJournal& journal, const std::string& pane_text, const std::string& log_text) {
  journal.AddPaneLine(JournalPane::kMemIn, pane_text);
  journal.WriteJournal(" " + log_text);
}

void RefuseDate(EventJournal& journal) {
  const std::string text = "Макет не загружен. Дата графика не соответствует условиям.";
  Report(journal, text, text);
}

// One text's objects written through the day writer.
class Layout12355Import {
 public:
  Layout12355Import(Workstation& ws, ImportedDayWriter& writer, const Layout12355Text& text)
      : ws_(ws), writer_(writer), text_(text), journal_(ws.journal()) {}

  // False when the operator kept the day shown at a day switch.
  bool ImportEntry(const TableAddrEntry& entry);

 private:
  bool StartDay(const DateTime& date);
  void FinishDay(const TableAddrEntry& entry, const std::string& name, bool crossing);

  Workstation& ws_;
  ImportedDayWriter& writer_;
  const Layout12355Text& text_;
  EventJournal& journal_;
};

// The target day is cleared only after a switch that was not cancelled, before any of its cells is
// written.
bool Layout12355Import::StartDay(const DateTime& date) {
  if (writer_.SwitchTo(date) == DaySwitch::kCancelled) return false;
  writer_.ClearTargetDay();
  return true;
}

void Layout12355Import::FinishDay(const TableAddrEntry& entry, const std::string& name,
                                  bool crossing) {
  // The order is save, report, notify the workstation, then send; only a day left because the
  // points crossed midnight is also exported.
  writer_.SaveTargetDay();
  const std::string text =
      "График ППБР за " + writer_.TargetDateText() + " загружен. Объект " + name;
  Report(journal_, text, text);
  ws_.Changed();
  writer_.Send(entry, crossing);
  if (crossing) writer_.Export(entry);
}

bool Layout12355Import::ImportEntry(const TableAddrEntry& entry) {
  const std::string& number = entry.Layout12355Number();
  const std::string name = Quoted(entry.XmlName());
  // The codes are the number with "-1Z", the number alone and the number with "-1Y", in the order
  // that cell columns 1 to 3 follow.
  const std::array<Series, 3> series = {text_.Series(number + "-1Z"), text_.Series(number),
                                        text_.Series(number + "-1Y")};
  // Series 1 is the lower bound (column "Минимум"), 2 the load, 3 the upper bound.
  static constexpr std::array<const char*, 3> kWhat = {"нижней границы", "нагрузки",
                                                       "верхней границы"};
  for (int s = 0; s < 3; ++s) {
    if (series[s]) continue;
    Report(journal_, std::string("График ") + kWhat[s] + " не найден! Объект " + name,
           std::string("График ППБР ") + kWhat[s] + " не найден! Объект " + name);
  }
  // An entry with none of its three series in the text is skipped and counts as handled, so the
  // table walk goes on.
  if (!series[0] && !series[1] && !series[2]) return true;

  // text_.date is present because the caller refuses a text without one. For example, a date at
  // 00:00 gives a first point of 00:30, and a shift of 2 gives 02:30.
  DateTime t = *text_.date;
  t.minute = 30;
  const int shift = ws_.import_settings.mail_time_shift;
  if (shift != 0) t = DateTime::FromSeconds(t.ToSeconds() + int64_t{shift} * 3600);
  if (!StartDay(t.DateOnly())) return false;
  for (int q = 0; q < kLayout12355Points; ++q) {
    // Points lie 30 minutes apart; the first one on a date other than the writer's target closes
    // the current day as a crossing one and starts the next date.
    const DateTime point = DateTime::FromSeconds(t.ToSeconds() + int64_t{q} * 1800);
    if (writer_.TargetDate() != point.DateOnly()) {
      FinishDay(entry, name, true);
      if (!StartDay(point.DateOnly())) return false;
    }
    // 00:30 gives row 1 + 30/30 = 2, 23:30 gives 48, and 00:00 gives row 1.
    const int row = 1 + (point.hour * 60 + point.minute) / 30;
    for (int s = 0; s < 3; ++s) {
      writer_.PutCell(s + 1, row, series[s] ? (*series[s])[q] : std::string());
      // After the 23:30 point (row 48), the following point, the next day's 00:00, is also written
      // into this day's end-of-day row; the last point has no follower, so this is skipped for it.
      if (row == 48 && q + 1 < kLayout12355Points)
        writer_.PutCell(s + 1, DaySchedule::kEndOfDayRow,
                        series[s] ? (*series[s])[q + 1] : std::string());
    }
  }
  // The final day is finished as not crossing, so it is sent but not exported.
  FinishDay(entry, name, false);
  return true;
}

}  // namespace

bool ImportLayout12355(Workstation& ws, OikClient* client, const std::string& text) {
  // kLoaded and kLoadedWithErrors both give true.
  return ImportLayout12355Letter(ws, client, text) != ImportOutcome::kNotLoaded;
}

ImportOutcome ImportLayout12355Letter(Workstation& ws, OikClient* client,
                                      const std::string& original) {
  EventJournal& journal = ws.journal();
  const std::optional<Layout12355Text> text = ParseLayout12355(original);
  if (!text) {
    const std::string line = "Письмо не содержит префикса " + Quoted(kLayout12355Prefix);
    Report(journal, line, line);
    return ImportOutcome::kNotLoaded;
  }
  const DateTime today = ws.clock().Now().DateOnly();
  // A missing date, or one other than today or tomorrow by the clock, is refused before the writer
  // is made, so no day is touched.
  if (!text->date || (*text->date != today && *text->date != today.AddDays(1))) {
    RefuseDate(journal);
    return ImportOutcome::kNotLoaded;
  }
  ImportedDayWriter writer(ws, ScheduleKind::kPpbr, client);
  try {
    // This switch uses the layout date without the time shift; ImportEntry switches again, per
    // entry, to the shifted date.
    if (writer.SwitchTo(*text->date) == DaySwitch::kCancelled) {
      Report(journal, "Макет не загружен: смена даты графика ППБР отменена",
             "Макет не загружен: смена даты графика ППБР отменена");
      return ImportOutcome::kNotLoaded;
    }
    // The layout's values are written with "."; the program keeps it from now on.
    SwitchDecimalSeparator(ws, '.');
    const TitAddressTable table(ws.settings().ini());
    Layout12355Import import(ws, writer, *text);
    // Entries are imported in the table's order, and the first cancelled day switch stops the walk
    // for every later entry.
    for (const TableAddrEntry& entry : table.ReadAll(false)) {
      if (!import.ImportEntry(entry)) {
        writer.RestoreAfterStop();
        Report(journal, "Макет загружен не полностью: смена даты графика ППБР отменена",
               "Макет загружен не полностью: смена даты графика ППБР отменена");
        return ImportOutcome::kNotLoaded;
      }
    }
    // The dates the layout's days left go into the settings file before the letter counts as done.
    writer.Finish();
  } catch (...) {
    // Any exception restores the writer and is rethrown unchanged, so the caller sees the original
    // error.
    writer.RestoreAfterStop();
    throw;
  }
  // A day that was written but did not fully reach the OIK makes the letter kLoadedWithErrors.
  return writer.AnyTransferFailed() ? ImportOutcome::kLoadedWithErrors : ImportOutcome::kLoaded;
}

}  // namespace trelvo
