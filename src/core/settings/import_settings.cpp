#include "core/settings/import_settings.h"

#include "core/settings/settings_file.h"

namespace trelvo {

ImportSettings ReadImportSettings(const SettingsFile& s, const std::string& default_path) {
  ImportSettings im;
  im.time_shift = s.ReadInteger("Import", "TimeShift", 1);
  im.mail_del = s.ReadTextBool("Import", "MailDel", true);
  im.file_del = s.ReadTextBool("Import", "FileDel", true);
  im.mail_time_shift = s.ReadInteger("Import", "MailTimeShift", 0);
  im.file_check = s.ReadTextBool("Import", "FileCheck", true);
  im.mail_check = s.ReadTextBool("Import", "MailCheck", true);
  im.period_check = s.ReadTextBool("Import", "PeriodCheck", true);
  im.check = s.ReadTextBool("Import", "Check", false);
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
  s.WriteTextBool("Import", "Check", im.check);
  s.WriteTextBool("Import", "MailDel", im.mail_del);
  s.WriteTextBool("Import", "FileDel", im.file_del);
  s.WriteTextBool("Import", "FileCheck", im.file_check);
  s.WriteTextBool("Import", "MailCheck", im.mail_check);
  s.WriteTextBool("Import", "PeriodCheck", im.period_check);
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
  return {in_memory, ReadMailSettings(s)};
}

void WriteImportConfiguration(SettingsFile& s, const ImportConfiguration& configuration) {
  WriteMailSettings(s, configuration.mail);
  WriteImportSettings(s, configuration.import);
}

}  // namespace trelvo
