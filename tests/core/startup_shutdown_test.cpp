/*
 * Checks StartUp, which reads the settings file into a Workstation, and the save, window-property
 * and close paths that write it back. WorkstationFixture supplies the sandbox, the paths, a test
 * operator and the workstation. A value that cannot be read falls back to its default and is named
 * in the log, except for plain integers. Saving writes the options, the day files, and the
 * autostart entry only when autorun changed. A failed save leaves save enabled and the settings
 * file unchanged.
 */
#include "core/startup_shutdown.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/errors.h"
#include "core/platform/autorun.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

using testing::WorkstationFixture;

struct StartupTest : ::testing::Test, WorkstationFixture {
  // Reads the autostart entry written under the sandbox's config directory.
  std::string AutoRunEntry() { return box.ReadFile("config/autostart/Trelvo.desktop"); }
};

TEST_F(StartupTest, EmptySettingsFileGivesEveryDefault) {
  // No settings file exists, so every value comes from its default.
  StartUp(*ws);
  const Workstation& w = *ws;
  EXPECT_EQ(w.store.days[0].DateText(), "15.03.2007");
  EXPECT_EQ(w.store.days[1].DateText(), "15.03.2007");
  EXPECT_TRUE(std::filesystem::is_directory(box.Path("Data")));
  EXPECT_EQ(w.options.day_dir, box.Path("Data/"));
  EXPECT_EQ(w.active_page, Page::kPbr);
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(w.options.series[n - 1].name, "График " + std::to_string(n));
    EXPECT_EQ(w.options.series[n - 1].address, "0:0:0");
  }
  EXPECT_TRUE(w.options.auto_save);
  // The index is kept offset by 4, so 4 stands for a shift of zero.
  EXPECT_EQ(w.options.time_shift_index - 4, 0);
  EXPECT_FALSE(w.options.autorun);
  EXPECT_EQ(w.options.server_name, "");
  EXPECT_EQ(w.options.server_password, "");
  EXPECT_EQ(w.window.width, 417);
  EXPECT_EQ(w.window.height, 420);  // 392 is below the window's minimum
  EXPECT_EQ(w.window.panel6, 188);
  EXPECT_TRUE(w.window.visible);
  EXPECT_EQ(w.flags.last_pbr_time, kZeroDateTime);
  const ImportSettings& im = w.import_settings;
  EXPECT_EQ(im.time_shift, 1);
  EXPECT_EQ(im.mail_time_shift, 0);
  EXPECT_FALSE(im.check);
  EXPECT_TRUE(im.mail_del && im.file_del && im.file_check && im.mail_check && im.period_check);
  EXPECT_FALSE(im.xml || im.excel_check);
  // With no Import Path in the file, the path is the current directory.
  EXPECT_EQ(im.path, std::filesystem::current_path().string());
  EXPECT_FALSE(w.flags.gateway_running);
  // StartUp writes the autostart entry even with autorun off, marked Hidden=true.
  EXPECT_NE(AutoRunEntry().find("Hidden=true"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(paths.settings));  // reading writes nothing
}

TEST_F(StartupTest, MalformedValuesFallBackAndAreReported) {
  // Each value is broken in a different way: a day 32, a word where a boolean belongs, an
  // unreadable password, an out-of-range hour index and text in integer keys.
  box.WriteCp1251("trelvo.ini",
                  "[CurrentDate]\ndate1=32.01.2007\ndate2=14.03.2007\n"
                  "[Checked]\nRes=maybe\n"
                  "[ShiftOnTime]\nHours=9\n"
                  "[Server]\nPas=611 x 411\n"
                  "[WindowProperties]\nWidth=wide\nPanel6=abc\nPage=PPBR\n"
                  "[TimeCheck]\nVal=15.03.2007 9:00:00\n"
                  "[Import]\nTimeShift=two\nMailDel=0\nXML=1\n");
  StartUp(*ws);
  const Workstation& w = *ws;
  EXPECT_EQ(w.store.days[0].DateText(), "15.03.2007");
  // date2 is valid and is kept, while date1 falls back to the default.
  EXPECT_EQ(w.store.days[1].DateText(), "14.03.2007");
  EXPECT_TRUE(w.options.auto_save);
  // Hours=9 is out of range, so it falls back to index 4 and is reported.
  EXPECT_EQ(w.options.time_shift_index, 4);
  EXPECT_EQ(w.window.width, 417);
  EXPECT_EQ(w.window.panel6, 188);  // plain integers fall back without a report
  // Page accepts the name PPBR.
  EXPECT_EQ(w.active_page, Page::kPpbr);
  EXPECT_EQ(w.flags.last_pbr_time, (DateTime{2007, 3, 15, 9, 0, 0}));
  // TimeShift=two falls back to 1, while the other Import keys in the section still read.
  EXPECT_EQ(w.import_settings.time_shift, 1);
  EXPECT_FALSE(w.import_settings.mail_del);
  EXPECT_TRUE(w.import_settings.xml);
  const std::string log = box.ReadCp1251("trelvo.log");
  EXPECT_NE(log.find("[CurrentDate] date1 = \"32.01.2007\""), std::string::npos) << log;
  EXPECT_NE(log.find("[Checked] Res = \"maybe\""), std::string::npos);
  EXPECT_NE(log.find("[WindowProperties] Width = \"wide\""), std::string::npos);
  EXPECT_EQ(log.find("Panel6"), std::string::npos);
  EXPECT_NE(log.find("[ShiftOnTime] Hours = \"9\""), std::string::npos);
  // The unreadable password is reported by its key only, and the password is left empty.
  EXPECT_NE(log.find("[Server] Pas не читается"), std::string::npos);
  EXPECT_EQ(log.find("611 x 411"), std::string::npos);  // a password never reaches the log
  EXPECT_EQ(w.options.server_password, "");
}

TEST_F(StartupTest, SaveSettingsWritesTheOptionsAndAutorunOnlyWhenChanged) {
  StartUp(*ws);
  Workstation& w = *ws;
  w.options.server_name = "oik";
  w.options.server_password = "abc";
  w.options.autorun = true;
  w.options.series[5].name = "Ряд 6";
  w.options.series[8].address = "1:2:3";
  w.options.auto_save = false;
  w.options.time_shift_index = 6;
  w.Day(ScheduleKind::kPbr).Cell(1, 1) = "5";
  w.SetSaveEnabled(true);
  w.store.day_edited = true;
  // PressSave writes everything and clears both save_enabled and day_edited.
  PressSave(w);
  EXPECT_FALSE(w.save_enabled());
  EXPECT_FALSE(w.store.day_edited);
  const SettingsFile& s = w.settings();
  // The password is stored in the scrambled form that PasswordScrambling produces for abc.
  EXPECT_EQ(s.ReadText("Server", "Pas"), "611 511 411");
  EXPECT_EQ(s.ReadText("AutoRun", "Val"), "1");
  EXPECT_NE(AutoRunEntry().find("Exec=\"" + paths.executable + "\""), std::string::npos);
  EXPECT_EQ(s.ReadText("Names", "Series6"), "Ряд 6");
  EXPECT_EQ(s.ReadText("Address", "Series9"), "1:2:3");
  EXPECT_EQ(s.ReadText("Checked", "Res"), "0");
  EXPECT_EQ(s.ReadText("ShiftOnTime", "Hours"), "6");
  EXPECT_EQ(s.ReadText("CurrentDate", "date1"), "15.03.2007");
  // Each day is saved to its own file in the default data directory.
  EXPECT_TRUE(std::filesystem::exists(box.Path("Data/15_03_2007(1).txt")));
  EXPECT_TRUE(std::filesystem::exists(box.Path("Data/15_03_2007(2).txt")));

  // Autorun unchanged: the entry is not rewritten.
  std::filesystem::remove(box.Path("config/autostart/Trelvo.desktop"));
  // The autostart entry was removed, and with autorun unchanged this save does not write it again.
  PressSave(w);
  EXPECT_FALSE(std::filesystem::exists(box.Path("config/autostart/Trelvo.desktop")));

  Restart();
  // After Restart, StartUp reads back what the save stored: the password in plain form, the edited
  // day cell, and the renamed series shown in the PPBR day.
  StartUp(*ws);
  EXPECT_EQ(ws->options.server_password, "abc");
  EXPECT_EQ(ws->Day(ScheduleKind::kPbr).Cell(1, 1), "5");
  EXPECT_EQ(ws->Day(ScheduleKind::kPpbr).Cell(2, 0), "Ряд 6");
  EXPECT_FALSE(ws->options.auto_save);
}

TEST_F(StartupTest, AutostartOfAnotherInstallationNamesItsSettingsFile) {
  // The entry follows the autostart Exec quoting rules. A quote and $ get a backslash, which is
  // itself doubled in the file, and % is doubled. The settings file is passed after --ini.
  SetAutoRun("Trelvo", "/opt/tr\"elvo/trelvo", true, "/srv/$x 100%.ini");
  EXPECT_NE(AutoRunEntry().find(R"(Exec="/opt/tr\\"elvo/trelvo" --ini "/srv/\\$x 100%%.ini")"),
            std::string::npos)
      << AutoRunEntry();
}

TEST_F(StartupTest, WindowPropertiesAreWrittenOnce) {
  StartUp(*ws);
  Workstation& w = *ws;
  w.window.visible = false;
  w.window.width = 500;
  w.active_page = Page::kGateway;
  w.flags.gateway_running = true;
  w.flags.last_pbr_time = {2007, 3, 15, 10, 30, 0};
  // Only the first call writes, so the width of 900 set afterwards is never stored.
  SaveWindowProperties(w);
  w.window.width = 900;
  SaveWindowProperties(w);
  const SettingsFile& s = w.settings();
  EXPECT_EQ(s.ReadText("WindowProperties", "Visible"), "0");
  EXPECT_EQ(s.ReadText("WindowProperties", "Width"), "500");
  // The gateway page is stored under the name TabSheet1.
  EXPECT_EQ(s.ReadText("WindowProperties", "Page"), "TabSheet1");
  EXPECT_EQ(s.ReadText("TimeCheck", "Val"), "15.03.2007 10:30:00");
  // gateway_running is stored as AutoUpdate Check=1.
  EXPECT_EQ(s.ReadText("AutoUpdate", "Check"), "1");
}

TEST_F(StartupTest, CloseAsksOnlyWhenThereIsSomethingToSave) {
  StartUp(*ws);
  Workstation& w = *ws;
  // With nothing to save, ConfirmClose returns true without asking a question.
  EXPECT_TRUE(ConfirmClose(w));
  EXPECT_TRUE(op.questions.empty());
  w.SetSaveEnabled(true);
  // The operator's answer decides the outcome: Cancel keeps the window open, No closes without
  // saving the day, and Yes saves the day file and then closes.
  op.Answer(DialogButton::kCancel);
  EXPECT_FALSE(ConfirmClose(w));
  EXPECT_EQ(op.questions.back().text, "Сохранить изменения?");
  op.Answer(DialogButton::kNo);
  EXPECT_TRUE(ConfirmClose(w));
  EXPECT_FALSE(std::filesystem::exists(box.Path("Data/15_03_2007(1).txt")));
  op.Answer(DialogButton::kYes);
  EXPECT_TRUE(ConfirmClose(w));
  EXPECT_TRUE(std::filesystem::exists(box.Path("Data/15_03_2007(1).txt")));
}

TEST_F(StartupTest, AFailedSaveReportsAndKeepsTheSettingsFile) {
  StartUp(*ws);
  Workstation& w = *ws;
  // Written directly, so the file holds a known old value.
  w.settings().WriteText("Server", "Name", "old");
  // A data directory that does not exist makes PressSave throw FileError.
  w.options.day_dir = box.Path("missing/");
  w.options.server_name = "new";
  w.SetSaveEnabled(true);
  EXPECT_THROW(PressSave(w), FileError);
  EXPECT_TRUE(w.save_enabled());
  // The settings keep the old name when the day save fails, and save stays enabled.
  EXPECT_EQ(w.settings().ReadText("Server", "Name"), "old");
}

}  // namespace
}  // namespace trelvo
