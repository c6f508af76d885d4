/*
 * Implements the trelvo-oik command line for looking at and filling the emulator's store by hand.
 * RunOikTool takes --help, --version and --ini, finds the store path from the installation paths
 * and hands the first remaining word to Dump, Set, Hourly or Seed. Dump reads the store directly.
 * The other three go through an OikEmulator and a ToolConnection, so their writes follow the
 * emulator's batching and end with CommitPuts. Command-line mistakes leave as UsageError (exit 2
 * with the usage), and store failures as OikStoreError (exit 1).
 */
#include "oik/oik_tool.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/errors.h"
#include "core/platform/clock.h"
#include "core/platform/file_io.h"
#include "core/platform/paths.h"
#include "core/text_forms.h"
#include "oik/oik_emulator.h"
#include "oik/oik_store.h"
#include "oik/put_schedule_value.h"

namespace trelvo {
namespace {

constexpr const char* kUsage =
    "Использование: trelvo-oik [--ini ФАЙЛ] КОМАНДА\n"
    "  dump АДРЕС ДАТА                    значения каждой минуты дня (хранимые и прогноз)\n"
    "  set АДРЕС \"дд.мм.гггг чч:мм\" ЗНАЧЕНИЕ  записать хранимое значение\n"
    "  hourly АДРЕС ДАТА                  часовые записи за день\n"
    "  seed АДРЕС ДАТА ЗНАЧЕНИЕ...        значения в 0:00, 1:00 … (до 49 подряд, \"-\" - час без\n"
    "                                     значения), минуты между ними - линейно; прошедшие -\n"
    "                                     хранимые, будущие - прогноз\n"
    "АДРЕС: номера ТИТ a1:a2:a3; ДАТА: дд.мм.гггг.\n"
    "--ini ФАЙЛ: файл настроек установки (по умолчанию trelvo.ini рядом с программой, а если\n"
    "в её каталог писать нельзя, ~/.config/trelvo/trelvo.ini);\n"
    "хранилище ОИК лежит рядом с ним с расширением .oik.sqlite.\n";

// A mistake in the command line: its message, then the usage, exit code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The shortest text that reads back as the same float, with a decimal comma.
std::string FormatValue(float value) {
  // to_chars without a format gives the shortest text that reads back as the same float, and 32
  // characters leave room for any float; 1.5 comes out as "1,5".
  std::array<char, 32> buf{};
  const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), value).ptr;
  std::string text(buf.data(), end);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

std::string FormatMinute(int64_t minute) {
  // The store counts minutes, Utime / 60, so the minute is turned back into seconds before it is
  // formatted.
  const DateTime t = DateTime::FromSeconds(minute * 60);
  return FormatDate(t) + " " + FormatHourMinute(t.hour, t.minute);
}

TitAddress AddressArgument(const std::string& text) {
  try {
    return ParseTitAddress(text);
  } catch (const ConversionError& error) {
    // The parser's message is wrapped with the rejected text, so the usage catch prints both.
    throw UsageError("Неверный адрес ТИТ \"" + text + "\": " + error.what());
  }
}

// The Utime of a date's 00:00 (or of a date and time), checked against the OIK's range.
Utime TimeArgument(const std::string& text, bool with_time) {
  DateTime value;
  try {
    value = with_time ? ParseDateTime(text) : ParseDate(text);
  } catch (const ConversionError& error) {
    throw UsageError(error.what());
  }
  // ToUtime is empty for a moment a Utime cannot hold, and that is refused as a usage mistake.
  const auto utime = ToUtime(value);
  if (!utime) throw UsageError("Дата \"" + text + "\" вне диапазона времени ОИК");
  return *utime;
}

float ValueArgument(const std::string& text) {
  // The text may use a comma or a point; if it contains a comma, the comma is taken as the
  // separator, so "2,5" reads as 2.5.
  const char separator = text.find(',') != std::string::npos ? ',' : '.';
  // The value is parsed as a double. Both the double and its float rounding are then compared with
  // the marker, since a double just under the marker can round up to it as a float.
  const auto value = TryParseDecimal(text, separator);
  // A value that becomes the "no value" marker as float32 would erase the minute.
  if (!value || std::fabs(*value) >= kNoValueMarker ||
      std::fabs(static_cast<float>(*value)) >= kNoValueMarker)
    throw UsageError("\"" + text + "\" не является допустимым значением");
  return static_cast<float>(*value);
}

// words[0] is the command itself, so count arguments means count + 1 words; set, for example,
// needs exactly 4.
void ExpectArguments(const std::vector<std::string>& words, size_t count) {
  if (words.size() != count + 1)
    throw UsageError("Команде " + words[0] + " нужно аргументов: " + std::to_string(count));
}

int Dump(const std::string& store_path, const std::vector<std::string>& words, std::ostream& out) {
  ExpectArguments(words, 2);
  const TitAddress address = AddressArgument(words[1]);
  // This is the day's first minute; the range below covers 1440 minutes, 00:00 through 23:59
  // inclusive.
  const int64_t first = TimeArgument(words[2], false) / 60;
  // The store is opened directly with kOpenExisting, so dumping a mistyped path creates no empty
  // store.
  OikStore store(store_path, OikStore::Opening::kOpenExisting);
  for (const auto& row : store.ReadRange(address, first, first + 24 * 60 - 1)) {
    // ReadRange returns only rows with at least one value, so when stored is empty the forecast is
    // set. A minute that has both shows the stored one.
    const bool stored = row.stored.has_value();
    out << FormatMinute(row.minute) << '\t' << FormatValue(stored ? *row.stored : *row.forecast)
        << '\t' << (stored ? "хранимое" : "прогноз") << '\n';
  }
  return 0;
}

// A connection of the tool's own to the emulator, closed at the end.
class ToolConnection {
 public:
  // The tool connects under its own user and server name; a negative id is a refusal, reported
  // with the emulator's last error.
  ToolConnection(OikEmulator& oik) : oik_(oik) {
    oik_.cfsSetUser("trelvo-oik", "");
    id_ = oik_.tmcConnect("trelvo-oik", kOikClientTag);
    if (id_ < 0) Fail("не удалось соединиться с хранилищем ОИК");
  }
  // Closes the tool's connection when a command ends, also when the command throws.
  ~ToolConnection() {
    if (id_ >= 0) oik_.tmcDisconnect(id_);
  }
  int32_t id() const { return id_; }
  [[noreturn]] void Fail(const std::string& what) {
    // The message carries the tmcGetLastError code and, when the store itself failed, the store's
    // own message.
    std::string message = what + " (код " + std::to_string(oik_.tmcGetLastError()) + ")";
    if (!oik_.last_store_message().empty()) message += ": " + oik_.last_store_message();
    throw OikStoreError(message);
  }

 private:
  OikEmulator& oik_;
  int32_t id_ = -1;
};

int Set(const std::string& store_path, const std::vector<std::string>& words, std::ostream& out) {
  ExpectArguments(words, 3);
  const TitAddress address = AddressArgument(words[1]);
  const Utime time = TimeArgument(words[2], true);
  const float value = ValueArgument(words[3]);
  SystemClock clock;
  OikEmulator oik(store_path, clock);
  ToolConnection connection(oik);
  // tmcSetAnalog takes the time as text, so the time goes through Utime2Str first; a result of 1
  // means the value was written.
  if (oik.tmcSetAnalog(connection.id(), address, value, oik.Utime2Str(time)) != 1)
    connection.Fail("значение не записано");
  // Puts wait in an open transaction, so the value is durable only once CommitPuts succeeds.
  if (!oik.CommitPuts(connection.id())) connection.Fail("значение не сохранено");
  out << FormatTitAddress(address) << ' ' << FormatMinute(time / 60) << '\t' << FormatValue(value)
      << "\tхранимое\n";
  return 0;
}

int Hourly(const std::string& store_path, const std::vector<std::string>& words,
           std::ostream& out) {
  ExpectArguments(words, 2);
  const TitAddress address = AddressArgument(words[1]);
  const Utime start = TimeArgument(words[2], false);
  // The check comes before the emulator opens the store at connect, so a missing file is reported
  // as not found.
  if (!FileExists(store_path)) throw OikStoreError("Хранилище ОИК не найдено: " + store_path);
  SystemClock clock;
  OikEmulator oik(store_path, clock);
  ToolConnection connection(oik);
  // With a count of 23 steps of 3600 s, the records run from 0:00 to 23:00, so the array has 24
  // slots.
  constexpr uint16_t kHours = 23;  // records 0:00 … 23:00
  std::array<RetroRecord, kHours + 1> records;
  if (oik.tmcTakeRetroTit(connection.id(), address, start, kHours, 3600, records) != 1)
    connection.Fail("часовые записи не получены");
  for (size_t k = 0; k < records.size(); ++k) {
    // Record k is at start + k hours; a record flagged unusable prints as no value.
    out << FormatMinute(start / 60 + k * 60) << '\t'
        << ((records[k].flags & kRetroUnusable) ? "нет значения" : FormatValue(records[k].value))
        << '\n';
  }
  return 0;
}

// Values at the whole hours of a date and after it, and the minutes between
// two hours with values filled linearly, as a schedule transfer leaves a curve
// (stored up to the current minute, forecast after it): enough to try a UDG
// command by hand.
int Seed(const std::string& store_path, const std::vector<std::string>& words, std::ostream& out) {
  // Two days and the midnight after them: every record a 48-hour window reads.
  constexpr size_t kMaxHours = 49;
  // The words are the command, the address, the date and then 1 to 49 values, so a valid line has
  // 4 to 52 words.
  if (words.size() < 4 || words.size() > 3 + kMaxHours)
    throw UsageError("Команде seed нужны адрес, дата и от 1 до 49 значений");
  const TitAddress address = AddressArgument(words[1]);
  const Utime start = TimeArgument(words[2], false);
  std::vector<std::optional<float>> hours;
  for (size_t i = 3; i < words.size(); ++i)
    hours.push_back(words[i] == "-" ? std::nullopt : std::optional(ValueArgument(words[i])));
  // Three days after the date must still be a valid Utime, which covers the 49 hours the values
  // can reach.
  if (!ToUtime(FromUtime(start).AddDays(3)))
    throw UsageError("Дата \"" + words[2] + "\" вне диапазона времени ОИК");
  SystemClock clock;
  OikEmulator oik(store_path, clock);
  ToolConnection connection(oik);
  size_t minutes = 0;
  for (size_t h = 0; h < hours.size(); ++h) {
    if (!hours[h]) continue;
    // An hour ramps over its 60 minutes only when the next hour also has a value; otherwise only
    // its whole-hour minute is written. For 10 followed by 16, minute 30 gets 10 + 6 / 60 · 30 =
    // 13.
    const bool ramp = h + 1 < hours.size() && hours[h + 1];
    for (int m = 0; m < (ramp ? 60 : 1); ++m) {
      const float value =
          ramp ? static_cast<float>(*hours[h] + (double{*hours[h + 1]} - *hours[h]) / 60 * m)
               : *hours[h];
      const Utime time = start + static_cast<Utime>(h * 3600 + m * 60);
      // As the usage text says, PutScheduleValue writes past minutes as stored values and later
      // ones as forecasts.
      if (!PutScheduleValue(oik, connection.id(), address, time, value))
        connection.Fail("значение не записано");
      // A run of n consecutive hours with values writes 60 · (n − 1) + 1 minutes.
      ++minutes;
    }
  }
  // All the puts of the seed become durable together only here.
  if (!oik.CommitPuts(connection.id())) connection.Fail("значения не сохранены");
  out << FormatTitAddress(address) << ": записано минут: " << minutes << '\n';
  return 0;
}

}  // namespace

int RunOikTool(const std::string& executable, const std::vector<std::string>& args,
               std::ostream& out, std::ostream& err) {
  std::string ini;
  std::vector<std::string> words;
  try {
    // Options may stand anywhere among the words; --help and --version answer at once, even after
    // a command word.
    for (size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--help") {
        out << kUsage;
        return 0;
      }
      if (args[i] == "--version") {
        out << "trelvo-oik " << TRELVO_VERSION << '\n';
        return 0;
      }
      if (args[i] == "--ini") {
        if (i + 1 >= args.size()) throw UsageError("После --ini нужен путь к файлу настроек");
        // --ini uses up the next argument, so the loop skips over the path.
        ini = args[++i];
      } else {
        words.push_back(args[i]);
      }
    }
    if (words.empty()) throw UsageError("Не указана команда");
    // Without --ini the paths come from the program's own directory with trelvo as the base name;
    // every command uses only the store path.
    const InstallationPaths paths =
        ini.empty() ? InstallationPaths::FromExecutable(DirectoryOf(executable) + "trelvo")
                    : InstallationPaths::FromSettingsFile(executable, ini);
    if (words[0] == "dump") return Dump(paths.oik_store, words, out);
    if (words[0] == "set") return Set(paths.oik_store, words, out);
    if (words[0] == "hourly") return Hourly(paths.oik_store, words, out);
    if (words[0] == "seed") return Seed(paths.oik_store, words, out);
    throw UsageError("Неизвестная команда: " + words[0]);
  } catch (const UsageError& error) {
    // A usage mistake prints its message and the full usage and exits with 2. A store failure
    // exits with 1 and no usage, and any other exception passes on to the caller.
    err << "trelvo-oik: " << error.what() << '\n' << kUsage;
    return 2;
  } catch (const OikStoreError& error) {
    err << "trelvo-oik: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace trelvo
