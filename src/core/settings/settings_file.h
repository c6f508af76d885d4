#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/settings/ini_file.h"
#include "core/text_forms.h"

namespace trelvo {

// The settings file with the encodings of its keys. A value that does not
// convert falls back to the key's default and is reported (section, key and
// text) through the reporter, so a damaged key never stops the program.
// Writes go to the file at once and throw FileError when they fail.
class SettingsFile {
 public:
  explicit SettingsFile(std::string path) : ini_(std::move(path)) {}

  IniFile& ini() { return ini_; }
  const IniFile& ini() const { return ini_; }
  const std::string& path() const { return ini_.path(); }

  void SetMalformedReporter(std::function<void(const std::string&)> reporter) {
    reporter_ = std::move(reporter);
  }

  // text
  std::string ReadText(std::string_view section, std::string_view key,
                       std::string_view default_value = {}) const;
  // integer: a text that is not an integer gives the default without a report
  int ReadInteger(std::string_view section, std::string_view key, int default_value) const;
  // integer text
  int ReadIntegerText(std::string_view section, std::string_view key, int default_value) const;
  // integer text that must lie within [low, high]; outside it counts as malformed
  int ReadIntegerTextInRange(std::string_view section, std::string_view key, int default_value,
                             int low, int high) const;
  // ini boolean ("1"/"0", read as integer)
  bool ReadIniBool(std::string_view section, std::string_view key, bool default_value) const;
  // text boolean ("-1"/"0", or "True"/"False")
  bool ReadTextBool(std::string_view section, std::string_view key, bool default_value) const;
  DateTime ReadDate(std::string_view section, std::string_view key, DateTime default_value) const;
  DateTime ReadDateTime(std::string_view section, std::string_view key,
                        DateTime default_value) const;
  // scrambled password, returned in the clear
  std::string ReadScrambled(std::string_view section, std::string_view key) const;

  void WriteText(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteIniBool(std::string_view section, std::string_view key, bool value);
  void WriteTextBool(std::string_view section, std::string_view key, bool value);
  void WriteDate(std::string_view section, std::string_view key, const DateTime& value);
  void WriteDateTime(std::string_view section, std::string_view key, const DateTime& value);
  void WriteScrambled(std::string_view section, std::string_view key, std::string_view password);

 private:
  // Reads a key with a converter; a ConversionError gives the default and a report.
  // A secret's text is left out of the report.
  template <typename T, typename Convert>
  T ReadConverted(std::string_view section, std::string_view key, T default_value, Convert convert,
                  bool secret = false) const;

  IniFile ini_;
  std::function<void(const std::string&)> reporter_;
};

}  // namespace trelvo
