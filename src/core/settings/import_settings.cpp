/*
 * Maps the import, Excel and mailbox settings between their structs and the settings file. The six
 * text-boolean switches share one table of key, member pointer and default, so reading and writing
 * loop over the same list. ImportConfiguration pairs the in-memory import settings with mail
 * settings read fresh from the file. Writing it writes mail first, then import.
 */
#include "core/settings/import_settings.h"

#include "core/settings/settings_file.h"

namespace trelvo {

namespace {

// The [Import] switches kept as text booleans ("-1" for true).
struct SwitchKey {
  const char* key;
  // Points to the ImportSettings field this key fills; im.*k.member reaches that field on a given
  // object.
  bool ImportSettings::*member;
  bool default_value;
};
constexpr SwitchKey kSwitchKeys[] = {
    {"MailDel", &ImportSettings::mail_del, true},
    {"FileDel", &ImportSettings::file_del, true},
    {"FileCheck", &ImportSettings::file_check, true},
    {"MailCheck", &ImportSettings::mail_check, true},
    {"PeriodCheck", &ImportSettings::period_check, true},
    {"Check", &ImportSettings::check, false},
};

}  // namespace

ImportSettings ReadImportSettings(const SettingsFile& s, const std::string& default_path) {
  ImportSettings im;
  // These defaults match the struct's initialisers for time_shift and mail_time_shift.
  im.time_shift = s.ReadInteger("Import", "TimeShift", 1);
  im.mail_time_shift = s.ReadInteger("Import", "MailTimeShift", 0);
  for (const SwitchKey& k : kSwitchKeys)
    im.*k.member = s.ReadTextBool("Import", k.key, k.default_value);
  im.path = s.ReadText("Import", "Path", default_path);
  im.ini = s.ReadText("Import", "Ini");
  im.excel_check = s.ReadIniBool("Excel", "Check", false);
  im.xml = s.ReadIniBool("Import", "XML", false);
  return im;
}

void WriteImportSettings(SettingsFile& s, const ImportSettings& im) {
  s.WriteIniBool("Excel", "Check", im.excel_check);
  s.WriteIniBool("Import", "XML", im.xml);
  s.WriteInteger("Import", "TimeShift", im.time_shift);
  s.WriteInteger("Import", "MailTimeShift", im.mail_time_shift);
  for (const SwitchKey& k : kSwitchKeys) s.WriteTextBool("Import", k.key, im.*k.member);
  // Both keys are read but only one is written, so a path changed while check is set is not
  // stored, and an Ini changed while it is clear is not stored either.
  if (im.check) {
    s.WriteText("Import", "Ini", im.ini);
  } else {
    s.WriteText("Import", "Path", im.path);
  }
}

MailSettings ReadMailSettings(const SettingsFile& s) {
  MailSettings mail;
  mail.server = s.ReadText("EMail", "Server");
  mail.login = s.ReadText("EMail", "Login");
  // The password is read in its scrambled form and held in MailSettings in the clear.
  mail.password = s.ReadScrambled("EMail", "Password");
  mail.time = s.ReadText("EMail", "Time");
  return mail;
}

void WriteMailSettings(SettingsFile& s, const MailSettings& mail) {
  s.WriteText("EMail", "Server", mail.server);
  s.WriteText("EMail", "Login", mail.login);
  s.WriteScrambled("EMail", "Password", mail.password);
  s.WriteText("EMail", "Time", mail.time);
}

ImportConfiguration ReadImportConfiguration(const SettingsFile& s,
                                            const ImportSettings& in_memory) {
  // Import settings come from memory, not the file, so values not yet written win; only the mail
  // settings are reread.
  return {in_memory, ReadMailSettings(s)};
}

void WriteImportConfiguration(SettingsFile& s, const ImportConfiguration& configuration) {
  WriteMailSettings(s, configuration.mail);
  WriteImportSettings(s, configuration.import);
}

}  // namespace trelvo
