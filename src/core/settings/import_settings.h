#pragma once

#include <string>

namespace trelvo {

class SettingsFile;

// The import settings read at start-up and kept in memory afterwards
// ([Import] and [Excel] Check).
struct ImportSettings {
  int time_shift = 1;
  int mail_time_shift = 0;
  bool check = false;  // take the import directory from the external ini file
  bool mail_del = true;
  bool file_del = true;
  bool file_check = true;
  bool mail_check = true;
  bool period_check = true;  // true: check the mailbox at a time of day; false: with a period
  std::string path;
  std::string ini;
  bool xml = false;
  bool excel_check = false;
};

// The mailbox settings ([EMail]), read from the file each time they are needed.
struct MailSettings {
  std::string server;
  std::string login;
  std::string password;  // in the clear
  std::string time;      // time of day or period of the mail check, as written
  bool Complete() const { return !server.empty() && !login.empty() && !password.empty(); }
};

// The [Import] keys and [Excel] Check; a missing import path reads as default_path.
ImportSettings ReadImportSettings(const SettingsFile& s, const std::string& default_path);
// Writes every key ReadImportSettings reads, in the forms the program writes
// them; of [Import] Path and Ini only the one in use (Ini when the path is taken
// from the external ini file), so the other keeps what it held.
void WriteImportSettings(SettingsFile& s, const ImportSettings& settings);

MailSettings ReadMailSettings(const SettingsFile& s);
// The password is written scrambled.
void WriteMailSettings(SettingsFile& s, const MailSettings& settings);

// Everything the import settings edit: a working copy that an editor changes
// freely and writes back, memory and file at once, only when confirmed.
struct ImportConfiguration {
  ImportSettings import;
  MailSettings mail;
};
ImportConfiguration ReadImportConfiguration(const SettingsFile& s, const ImportSettings& in_memory);
void WriteImportConfiguration(SettingsFile& s, const ImportConfiguration& configuration);

}  // namespace trelvo
