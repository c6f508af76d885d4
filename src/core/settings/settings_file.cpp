/*
 * Typed reads and writes of settings keys on top of IniFile. Each read fetches the raw text and
 * converts it. The text-integer, ranged, text-boolean, date and password readers convert through
 * ReadConverted, so a bad value yields the default plus a report. ReadInteger and ReadIniBool fall
 * back silently instead. Each write formats its value and hands it straight to
 * IniFile::WriteString.
 */
#include "core/settings/settings_file.h"

#include "core/errors.h"
#include "core/settings/password_scrambling.h"

namespace trelvo {

template <typename T, typename Convert>
T SettingsFile::ReadConverted(std::string_view section, std::string_view key, T default_value,
                              Convert convert, bool secret) const {
  const auto value = ini_.Get(section, key);
  // A missing key gives the default without a report; only text that is present but does not
  // convert is reported.
  if (!value) return default_value;
  try {
    return convert(*value);
  } catch (const ConversionError& e) {
    if (reporter_) {
      const std::string where = "[" + std::string(section) + "] " + std::string(key);
      // For a secret, only the section and key go into the message. The converter's message is
      // left out because ParseInteger's error quotes the offending number of the stored text.
      reporter_(secret ? " Ошибка в файле настроек: " + where +
                             " не читается, взято значение по умолчанию"
                       : " Ошибка в файле настроек: " + where + " = \"" + *value + "\" (" +
                             e.what() + "), взято значение по умолчанию");
    }
    return default_value;
  }
}

std::string SettingsFile::ReadText(std::string_view section, std::string_view key,
                                   std::string_view default_value) const {
  return ini_.ReadString(section, key, default_value);
}

int SettingsFile::ReadInteger(std::string_view section, std::string_view key,
                              int default_value) const {
  const auto value = ini_.Get(section, key);
  if (!value) return default_value;
  // Unlike the Text readers, unparsable text here gives the default with no report, because
  // TryParseInteger returns nullopt instead of throwing.
  const auto number = TryParseInteger(*value);
  return number ? static_cast<int>(*number) : default_value;
}

int SettingsFile::ReadIntegerText(std::string_view section, std::string_view key,
                                  int default_value) const {
  return ReadConverted(section, key, default_value,
                       [](const std::string& v) { return static_cast<int>(ParseInteger(v)); });
}

int SettingsFile::ReadIntegerTextInRange(std::string_view section, std::string_view key,
                                         int default_value, int low, int high) const {
  return ReadConverted(section, key, default_value, [&](const std::string& v) {
    const int64_t n = ParseInteger(v);
    // A value out of range is thrown as ConversionError, so it takes the same default-and-report
    // path as unparsable text. For example, with low 0 and high 8, "9" gives the default and a
    // report naming the range.
    if (n < low || n > high)
      throw ConversionError("\"" + v + "\" вне диапазона " + std::to_string(low) + "…" +
                            std::to_string(high));
    return static_cast<int>(n);
  });
}

bool SettingsFile::ReadIniBool(std::string_view section, std::string_view key,
                               bool default_value) const {
  // Reads through ReadInteger, so any nonzero integer, "-1" included, is true, and non-integer
  // text silently gives the default.
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

bool SettingsFile::ReadTextBool(std::string_view section, std::string_view key,
                                bool default_value) const {
  // Accepts any integer, nonzero meaning true, or true/false in any letter case; anything else is
  // reported.
  return ReadConverted(section, key, default_value,
                       [](const std::string& v) { return ParseTextBoolean(v); });
}

DateTime SettingsFile::ReadDate(std::string_view section, std::string_view key,
                                DateTime default_value) const {
  return ReadConverted(section, key, default_value,
                       [](const std::string& v) { return ParseDate(v); });
}

DateTime SettingsFile::ReadDateTime(std::string_view section, std::string_view key,
                                    DateTime default_value) const {
  return ReadConverted(section, key, default_value,
                       [](const std::string& v) { return ParseDateTime(v); });
}

std::string SettingsFile::ReadScrambled(std::string_view section, std::string_view key) const {
  // The default is an empty password; secret = true keeps the stored text out of any report.
  return ReadConverted(
      section, key, std::string(), [](const std::string& v) { return UnscramblePassword(v); },
      true);
}

void SettingsFile::WriteText(std::string_view section, std::string_view key,
                             std::string_view value) {
  ini_.WriteString(section, key, value);
}

void SettingsFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  ini_.WriteString(section, key, std::to_string(value));
}

void SettingsFile::WriteIniBool(std::string_view section, std::string_view key, bool value) {
  ini_.WriteString(section, key, value ? "1" : "0");
}

void SettingsFile::WriteTextBool(std::string_view section, std::string_view key, bool value) {
  // Text booleans are written as -1 for true, which ParseTextBoolean reads back as nonzero.
  ini_.WriteString(section, key, value ? "-1" : "0");
}

void SettingsFile::WriteDate(std::string_view section, std::string_view key,
                             const DateTime& value) {
  ini_.WriteString(section, key, FormatDate(value));
}

void SettingsFile::WriteDateTime(std::string_view section, std::string_view key,
                                 const DateTime& value) {
  ini_.WriteString(section, key, FormatDateTime(value));
}

void SettingsFile::WriteScrambled(std::string_view section, std::string_view key,
                                  std::string_view password) {
  ini_.WriteString(section, key, ScramblePassword(password));
}

}  // namespace trelvo
