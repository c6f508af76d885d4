/*
 * Imports one schedule file into the OIK. For each file a SpreadsheetImport is built and its Run
 * is called once. Run takes the date from the file name (not for ".csv"), reads the first sheet,
 * needs the gateway connection, then walks the [Excel] keys in order. For each cell key,
 * ImportSeries reads the values right of the label cell, one per time step from the file's date,
 * and PutValue hands each to PutScheduleValue. Commit asks the client to keep what was sent, once
 * at the end or on a stop. A bad value is logged and sets errors_ while the import goes on; an
 * ImportStop ends it with one line naming the file.
 */
#include "import/spreadsheet/spreadsheet_import.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "core/workstation.h"
#include "import/imported_file_deletion.h"
#include "import/spreadsheet/displayed_number.h"
#include "import/spreadsheet/sheet_reader.h"
#include "oik/oik_client.h"
#include "oik/put_schedule_value.h"

namespace trelvo {
namespace {

constexpr char kDq = '"';
// Each value put moves the progress bar 7 points, capped at 150; ImportSeries sets it back to 0
// after each series.
constexpr int kProgressStep = 7;
constexpr int kProgressMax = 150;

// Everything after the last '/'; a path without one is its own name, since npos + 1 wraps to 0.
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Two characters as a number; anything but two digits counts as 0.
int TwoDigits(std::string_view s) {
  // "07" gives 7; "7", "a7" or "123" give 0, which CalendarDate then refuses.
  if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return 0;
  return (s[0] - '0') * 10 + (s[1] - '0');
}

// One to four digits as a number; empty, longer or any non-digit gives 0, which callers read as a
// missing row or year.
int AllDigits(std::string_view s) {
  if (s.empty() || s.size() > 4) return 0;
  int n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The date when day, month and year make a calendar date.
std::optional<DateTime> CalendarDate(int day, int month, int year) {
  // A zero in any field marks a part that did not read. The rest of the check is TryParseDate's,
  // given text such as "5.3.2024".
  if (day == 0 || month == 0 || year == 0) return std::nullopt;
  return TryParseDate(std::to_string(day) + "." + std::to_string(month) + "." +
                      std::to_string(year));
}

// The fields of a key's value split at ";" (empty fields count).
std::vector<std::string> Fields(const std::string& value) {
  // Starts with one empty field, so fields[0] always exists: "" gives one empty field, and "1;;60"
  // gives "1", "" and "60".
  std::vector<std::string> out(1);
  for (const char c : value) {
    if (c == ';') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "Дата" is 8 bytes but 4
// characters.
size_t CharacterCount(std::string_view utf8) {
  return static_cast<size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The import ends early: a reason for the one line that names the file.
struct ImportStop {
  // Run puts the reason after "Файл \"name\" не загружен: ".
  std::string reason;
};

class SpreadsheetImport {
 public:
  SpreadsheetImport(Workstation& ws, OikClient& client, const std::string& path,
                    const std::string& extension)
      : ws_(ws),
        client_(client),
        path_(path),
        file_name_(FileNameOf(path)),
        csv_(extension == ".csv"),
        journal_(ws.journal()) {}

  ImportOutcome Run();

 private:
  // Pane MemOut and journal with the same text.
  void Both(const std::string& text) {
    journal_.AddPaneLine(JournalPane::kMemOut, text);
    journal_.WriteJournal(text);
  }
  // Logs like Both and marks the whole import as loaded with errors; the caller carries on.
  void Error(const std::string& text) {
    journal_.WriteJournal(text);
    journal_.AddPaneLine(JournalPane::kMemOut, text);
    errors_ = true;
  }
  bool DateFromName();
  // False when the import stops at the "Date" key.
  bool DateFromCell(const std::string& value);
  void ImportSeries(const std::string& key, const std::string& value);
  void PutValue(const TitAddress& address, int row, int column, int i, int step);
  void AdvanceProgress() {
    progress_ = std::min(progress_ + kProgressStep, kProgressMax);
    ws_.op().SetProgress(progress_);
  }
  void Commit();

  Workstation& ws_;
  OikClient& client_;
  // A reference to the caller's string. ImportSpreadsheetFile keeps the object only for the call,
  // so the string outlives it.
  const std::string& path_;
  const std::string file_name_;
  const bool csv_;
  EventJournal& journal_;
  SheetRead sheet_;
  // Set by DateFromName before the file is read, or by the csv "Date" key; ImportSeries stops the
  // import while it is empty.
  std::optional<DateTime> date_;
  // -1 until Run takes the gateway connection.
  int32_t connection_ = -1;
  int progress_ = 0;
  bool errors_ = false;
  // True once any value was offered to the OIK since the last Commit, even if that put failed.
  bool sent_ = false;
};

// Example: "plan_150324.xlsx" gives the name "plan_150324", f "150324" and the date 15.3.2024. A
// name under six characters gives a shorter f and is refused. Year "00" passes CalendarDate as
// 2000 but is refused by the second check.
bool SpreadsheetImport::DateFromName() {
  // The six characters before the extension of the file's own name.
  const std::string name = file_name_.substr(0, file_name_.rfind('.'));
  const std::string f = name.substr(name.size() - std::min<size_t>(6, name.size()));
  const auto date = f.size() == 6
                        ? CalendarDate(TwoDigits(f.substr(0, 2)), TwoDigits(f.substr(2, 2)),
                                       2000 + TwoDigits(f.substr(4, 2)))
                        : std::nullopt;
  if (!date || TwoDigits(f.substr(4, 2)) == 0) {
    journal_.AddPaneLine(JournalPane::kMemOut, "Некорректное имя файла " + (kDq + f + kDq));
    journal_.WriteJournal("Некорректное имя файла " + f);
    return false;
  }
  date_ = date;
  Both("Файл содержит данные на " + FormatDate(*date_));
  return true;
}

// date_ is cleared first, so a failure leaves no earlier date. In value "B3", the letter gives the
// column and only the second character the row, 1 to 9. In the cell text "15.03.2024" the first
// dot is at 2, which gives day 15, month 03 and, four characters from dot+4, the year 2024.
bool SpreadsheetImport::DateFromCell(const std::string& value) {
  date_.reset();
  if (value.size() >= 2) {
    const int column = ColumnLetterNumber(value[0]);
    const int row = value[1] >= '0' && value[1] <= '9' ? value[1] - '0' : 0;
    if (column != 0 && row != 0) {
      const std::string text = sheet_.cells.Text(row, column);
      const size_t dot = text.find('.');
      if (dot != std::string::npos && dot >= 2) {
        date_ = CalendarDate(TwoDigits(std::string_view(text).substr(dot - 2, 2)),
                             TwoDigits(std::string_view(text).substr(dot + 1, 2)),
                             AllDigits(std::string_view(text).substr(dot + 4, 4)));
      }
    }
  }
  if (!date_) {
    Both("Не удалось прочитать дату ");
    return false;
  }
  Both("Файл содержит данные на " + FormatDate(*date_));
  return true;
}

// The key names the label cell ("A5"); its value is "TIT address;step in minutes".
void SpreadsheetImport::ImportSeries(const std::string& key, const std::string& value) {
  const std::vector<std::string> fields = Fields(value);
  const std::string& address_text = fields[0];
  if (address_text.empty()) {
    Error("ОШИБКА: Не задан адрес ТИТ для " + (kDq + key + kDq));
    return;
  }
  const int column = ColumnLetterNumber(key[0]);
  const int row = AllDigits(std::string_view(key).substr(1));
  if (column == 0 || row == 0) {
    Error("ОШИБКА: Некорректно задана ячейка " + (kDq + key + kDq));
    return;
  }
  // In a csv the "Date" key must come before the series keys, since date_ is set only when the
  // loop in Run reaches it.
  if (!date_)
    throw ImportStop{"дата файла не задана до ячейки " + (kDq + key + kDq) +
                     " (ключ Date в разделе [Excel])"};
  TitAddress address;
  try {
    address = ParseTitAddress(address_text);
  } catch (const ConversionError& e) {
    throw ImportStop{"неверный адрес ТИТ у ячейки " + (kDq + key + kDq) + ": " + e.what()};
  }
  // A step field that does not parse as an integer keeps the default 60; one that parses but lies
  // outside 1…1440 stops the import.
  int step = 60;
  if (fields.size() > 1 && !fields[1].empty()) {
    if (const auto parsed = TryParseInteger(fields[1])) {
      if (*parsed < 1 || *parsed > 1440)
        throw ImportStop{"шаг " + (kDq + fields[1] + kDq) + " у ячейки " + (kDq + key + kDq) +
                         " вне 1…1440 мин"};
      step = static_cast<int>(*parsed);
    }
  }
  // Step 10 puts 145 values, one past 24 hours. Other steps put 1440/step rounded down: 60 gives
  // 24, 7 gives 205.
  const int n = step == 10 ? 145 : 1440 / step;
  for (int i = 0; i < n; ++i) {
    AdvanceProgress();
    PutValue(address, row, column, i, step);
  }
  progress_ = 0;
  ws_.op().SetProgress(0);
  // errors_ covers the whole import, so after one failed value no later series logs its success
  // line either.
  if (!errors_) {
    const std::string text = "График " + (kDq + sheet_.cells.Text(row, column) + kDq) +
                             " загружен по адресу " + address_text + " (шаг " +
                             std::to_string(step) + " мин)";
    journal_.AddPaneLine(JournalPane::kMemOut, text);
    journal_.WriteJournal(" " + text);
  }
}

void SpreadsheetImport::PutValue(const TitAddress& address, int row, int column, int i, int step) {
  // Value i sits i+1 columns right of the label: with the label in column 1 and step 60, values
  // are read from columns 2 to 25.
  const int value_column = column + 1 + i;
  // Named as row and column numbers, e.g. "5:3".
  const std::string cell = std::to_string(row) + ":" + std::to_string(value_column);
  const std::string text = sheet_.cells.Text(row, value_column);
  if (text.empty()) {
    Error("ОШИБКА: Пустая ячейка " + cell);
    return;
  }
  double number = 0;
  // A magnitude at or above kNoValueMarker is refused like text.
  if (!ReadDisplayedNumber(text, ws_.decimal_separator, number) ||
      std::fabs(number) >= kNoValueMarker) {
    Error("ОШИБКА: Ячейка " + cell + " не содержит числа: " + (kDq + text + kDq));
    return;
  }
  const float v = static_cast<float>(number);
  // t is the file's date plus i steps: i = 3 at step 60 gives 03:00. The time_shift hours are
  // added only for the OIK; the error message shows t unshifted.
  const DateTime t = DateTime::FromSeconds(date_->ToSeconds() + int64_t{i} * step * 60);
  const DateTime shifted =
      DateTime::FromSeconds(t.ToSeconds() + int64_t{ws_.import_settings.time_shift} * 3600);
  const std::optional<Utime> when = ToUtime(shifted);
  // Set before the put, so Commit runs even when every put failed.
  sent_ = true;
  if (!when || !PutScheduleValue(client_, connection_, address, *when, v)) {
    Error("ОШИБКА: Не удалось поместить значение графика в ОИК. " + FormatDateTime(t) + ", " +
          FormatDecimal(v, ws_.decimal_separator) + ", " + FormatTitAddress(address));
  }
}

// Resets sent_, so a second call, as from the catch in Run, does nothing until more values are
// sent.
void SpreadsheetImport::Commit() {
  if (!sent_) return;
  sent_ = false;
  if (client_.CommitPuts(connection_)) return;
  Error("ОШИБКА: ОИК не сохранил переданные значения графика " +
        std::to_string(client_.tmcGetLastError()));
}

ImportOutcome SpreadsheetImport::Run() {
  // A bad file name ends here with the name error alone, before the file is opened and without the
  // "не загружен" line.
  if (!csv_ && !DateFromName()) return ImportOutcome::kNotLoaded;
  try {
    sheet_ = ReadSpreadsheetFile(path_, csv_ ? ".csv" : path_.substr(path_.rfind('.')),
                                 ws_.decimal_separator);
    if (!sheet_.ok()) throw ImportStop{sheet_.error};
    if (!ws_.flags.gateway_connection) throw ImportStop{"нет соединения с ОИК"};
    connection_ = *ws_.flags.gateway_connection;
    journal_.WriteJournal("Загрузка данных из Excel в ОИК…");
    journal_.AddPaneLine(JournalPane::kMemOut, "Загрузка данных из Excel в ОИК…");
    ws_.op().SetProgress(0);
    // Keys come in the order they stand in the [Excel] section.
    const auto keys = ws_.settings().ini().Load().Entries("Excel");
    if (keys.empty()) {
      Both("Не задан адрес для загрузки в ОИК");
      return ImportOutcome::kNotLoaded;
    }
    bool date_key_seen = false;
    for (const auto& [key, value] : keys) {
      // Only a csv takes its date from a cell; in other files "Date" has four characters and the
      // length check below skips it.
      if (csv_ && EqualsIgnoreCase(key, "Date")) {
        date_key_seen = true;
        // Values sent for earlier keys are still committed.
        if (!DateFromCell(value)) {
          Commit();
          return ImportOutcome::kNotLoaded;
        }
        continue;
      }
      // Keys longer than three characters are not cell keys and are passed over.
      if (CharacterCount(key) > 3) continue;
      ImportSeries(key, value);
    }
    // Runs only after every series, so values already sent are committed in the catch.
    if (csv_ && !date_key_seen)
      throw ImportStop{"не задана ячейка даты (ключ Date в разделе [Excel])"};
    Commit();
    if (!errors_) {
      journal_.WriteJournal("Данные загружены");
      journal_.AddPaneLine(JournalPane::kMemOut, "Данные за " + FormatDate(*date_) + " загружены");
    }
    ws_.op().SetProgress(0);
  } catch (const ImportStop& stop) {
    // Commits what was sent before the stop, so those values are kept in the OIK.
    Commit();
    ws_.op().SetProgress(0);
    Both("Файл " + (kDq + file_name_ + kDq) + " не загружен: " + stop.reason);
    return ImportOutcome::kNotLoaded;
  }
  // The file is deleted only when nothing failed and deleting is switched on.
  if (errors_) return ImportOutcome::kLoadedWithErrors;
  if (ws_.import_settings.file_del) DeleteImportedFile(journal_, path_);
  return ImportOutcome::kLoaded;
}

}  // namespace

int ColumnLetterNumber(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A' + 1;
  if (letter >= 'a' && letter <= 'z') return letter - 'a' + 1;
  return 0;
}

ImportOutcome ImportSpreadsheetFile(Workstation& ws, OikClient& client, const std::string& path,
                                    const std::string& extension) {
  return SpreadsheetImport(ws, client, path, extension).Run();
}

}  // namespace trelvo
