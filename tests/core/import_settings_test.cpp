/*
 * Checks that the [Import] section reads into ImportSettings and that the full ImportConfiguration
 * reads in and writes back. A read takes a start path, which is used when the file has no Path
 * key. Writes use the program's own boolean forms and keep the mail password out of the file in
 * plain text.
 */
#include "core/settings/import_settings.h"

#include <gtest/gtest.h>

#include "core/settings/settings_file.h"
#include "support/sandbox.h"

namespace trelvo {
namespace {

using testing::Sandbox;

TEST(ImportSettingsTest, DefaultsAndBothFormsOfTrue) {
  Sandbox box;
  // Both 1 and -1 read as true.
  SettingsFile s(box.WriteCp1251("t.ini", "[Import]\nFileDel=1\nMailDel=-1\nXML=1\n"));
  const ImportSettings im = ReadImportSettings(s, "/start/");
  // Keys absent from the file take defaults: time_shift 1, period_check true, check and
  // excel_check false.
  EXPECT_EQ(im.time_shift, 1);
  EXPECT_EQ(im.path, "/start/");
  EXPECT_TRUE(im.file_del);
  EXPECT_TRUE(im.mail_del);
  EXPECT_TRUE(im.xml);
  EXPECT_FALSE(im.excel_check);
  EXPECT_TRUE(im.period_check);
  EXPECT_FALSE(im.check);
}

// A working copy changed and written back reads the same, in the forms the
// program writes; the path key not in use keeps what it held.
TEST(ImportSettingsTest, AWorkingCopyWrittenBackReadsTheSame) {
  Sandbox box;
  SettingsFile s(box.WriteCp1251("t.ini", "[Import]\nPath=/old/\n"));
  // ReadImportConfiguration takes settings that were already read, so the import part is read
  // first.
  ImportConfiguration copy = ReadImportConfiguration(s, ReadImportSettings(s, ""));
  copy.import.check = true;
  copy.import.ini = "/ext/paths.ini";
  copy.import.path = "/new/";
  copy.import.excel_check = true;
  copy.import.xml = false;
  copy.import.time_shift = -3;
  copy.import.mail_time_shift = 2;
  copy.import.period_check = false;
  copy.import.file_del = false;
  copy.mail = {"pop.example", "почта", "секрет", "00:15:00"};
  WriteImportConfiguration(s, copy);

  const std::string text = box.ReadCp1251("t.ini");
  // These forms are searched only as substrings of the file text, so a short form such as Check=1
  // may also be found inside a longer key's line.
  for (const char* line : {"Check=1", "XML=0", "Check=-1", "PeriodCheck=0", "TimeShift=-3",
                           "Path=/old/", "Ini=/ext/paths.ini"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // The password is written in another form, so its plain text does not appear in the file.
  EXPECT_EQ(text.find("секрет"), std::string::npos);

  const ImportConfiguration read = ReadImportConfiguration(s, ReadImportSettings(s, ""));
  // With ini set, the path set on the copy was not stored, and the old Path reads back.
  EXPECT_EQ(read.import.path, "/old/");
  EXPECT_EQ(read.import.ini, copy.import.ini);
  EXPECT_TRUE(read.import.check);
  EXPECT_TRUE(read.import.excel_check);
  EXPECT_FALSE(read.import.xml);
  EXPECT_EQ(read.import.time_shift, -3);
  EXPECT_EQ(read.import.mail_time_shift, 2);
  EXPECT_FALSE(read.import.period_check);
  EXPECT_FALSE(read.import.file_del);
  EXPECT_EQ(read.mail.server, "pop.example");
  EXPECT_EQ(read.mail.login, "почта");
  EXPECT_EQ(read.mail.password, "секрет");
  EXPECT_EQ(read.mail.time, "00:15:00");
  // With all four mail fields filled, the mail settings count as complete.
  EXPECT_TRUE(read.mail.Complete());
}

}  // namespace
}  // namespace trelvo
