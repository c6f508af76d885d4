// `trelvo --gateway` as a process: a PBR file dropped into the import directory
// is imported, sent into the OIK emulator, exported and deleted, and SIGTERM
// stops the gateway with the shutdown writes.
#ifdef TRELVO_BINARY

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/platform/clock.h"
#include "core/settings/ini_file.h"
#include "core/settings/password_scrambling.h"
#include "gateway_process.h"
#include "mail_test_support.h"
#include "oik/oik_emulator.h"
#include "support/mail_servers.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;
using HeadlessGatewayTest = testing::GatewayProcessTest;

TEST_F(HeadlessGatewayTest, ImportsSendsExportsDeletesAndStopsOnSigterm) {
  WriteSettings("FileCheck=-1\nMailCheck=0\nXML=1\nFileDel=-1\n");
  Spawn();
  // The gateway says it runs once the import directory is watched.
  ASSERT_TRUE(WaitUntilRunning());
  fs::copy_file(std::string(TRELVO_SOURCE_DIR) + "/examples/pbr-sample.xml",
                box.Path("pbr-sample.xml"));
  fs::rename(box.Path("pbr-sample.xml"), box.Path("in/pbr-sample.xml"));  // moved in whole
  ASSERT_TRUE(WaitFor([&] { return !fs::exists(box.Path("in/pbr-sample.xml")); },
                      std::chrono::seconds(30)));
  ASSERT_TRUE(WaitFor([&] {
    return box.ReadCp1251("trelvo.log").find("Станция-2") != std::string::npos &&
           fs::exists(box.Path("Data/pbrlast-102.txt"));
  }));
  EXPECT_TRUE(fs::exists(box.Path("Data/15_12_2026(1).txt")));
  // The import pane has no window here: its lines go to the error stream.
  EXPECT_NE(Stderr().find("] Обнаружен новый файл \"pbr-sample.xml\""), std::string::npos);

  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);
  IniFile ini(box.Path("trelvo.ini"));
  EXPECT_EQ(ini.ReadString("AutoUpdate", "Check", ""), "1");
  EXPECT_EQ(ini.ReadString("TimeCheck", "Val", ""), "15.12.2026");
  EXPECT_NE(box.ReadCp1251("trelvo.log").find("Соединение завершено"), std::string::npos);

  // The emulator holds the object's values: 10:00 is the 21st point, 120 + 20 × 5 + 0.5.
  SystemClock clock;
  OikEmulator oik(box.Path("trelvo.oik.sqlite"), clock);
  const int32_t id = oik.tmcConnect("emulator", kOikClientTag);
  ASSERT_GE(id, 0);
  const std::string at_ten = oik.Utime2Str(oik.String2Utime("15.12.2026 10:00"));
  EXPECT_FLOAT_EQ(oik.tmcAnalog(id, {1, 2, 1}, at_ten), 220.5f);
  EXPECT_FLOAT_EQ(oik.tmcAnalog(id, {1, 2, 3}, at_ten), 240.0f);
  EXPECT_FLOAT_EQ(oik.tmcAnalog(id, {2, 2, 2}, at_ten), 380.0f);
  oik.tmcDisconnect(id);
}

// Bad input as a sender or a careless operator leaves it: a pipe and a link to
// an endless device named *.xml, a refused file corrected by a copy over it, a
// name that begins with a blank. The gateway refuses the first two at once,
// imports the others and still stops on SIGTERM.
TEST_F(HeadlessGatewayTest, RefusesWhatIsNoFileTakesCorrectionsAndNamesAsGiven) {
  WriteSettings("FileCheck=-1\nMailCheck=0\nXML=1\nFileDel=-1\n");
  Spawn();
  ASSERT_TRUE(WaitUntilRunning());
  const std::string sample = std::string(TRELVO_SOURCE_DIR) + "/examples/pbr-sample.xml";
  const std::string in = box.Path("in/");
  ASSERT_EQ(mkfifo((in + "pipe.xml").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", in + "zero.xml");
  ASSERT_TRUE(WaitFor([&] {
    const std::string err = Stderr();
    return err.find("Файл \"pipe.xml\" не загружен: это не обычный файл") != std::string::npos &&
           err.find("Файл \"zero.xml\" не загружен: это не обычный файл") != std::string::npos;
  })) << Stderr();

  box.WriteFile("a.xml", "<Other/>");
  fs::rename(box.Path("a.xml"), in + "a.xml");
  ASSERT_TRUE(WaitFor([&] {
    return Stderr().find("Файл a.xml не содержит данных ПБР(ППБР)") != std::string::npos;
  })) << Stderr();
  fs::copy_file(sample, in + "a.xml", fs::copy_options::overwrite_existing);
  fs::copy_file(sample, box.Path(" lead.xml"));
  fs::rename(box.Path(" lead.xml"), in + " lead.xml");
  ASSERT_TRUE(WaitFor([&] { return !fs::exists(in + "a.xml") && !fs::exists(in + " lead.xml"); },
                      std::chrono::seconds(30)))
      << Stderr();
  const std::string log = box.ReadCp1251("trelvo.log");
  EXPECT_NE(log.find("  Файл \"a.xml\" удален"), std::string::npos);
  EXPECT_NE(log.find("  Файл \" lead.xml\" удален"), std::string::npos);
  EXPECT_TRUE(fs::exists(box.Path("Data/15_12_2026(1).txt")));
  EXPECT_TRUE(fs::exists(in + "pipe.xml"));

  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(HeadlessGatewayTest, PollsMailAndImportsALayoutLetterIntoTheOik) {
  testing::DovecotServer server;
  if (!server.running()) GTEST_SKIP() << "dovecot did not start";
  SystemClock clock;
  const DateTime today = clock.Now().DateOnly();
  char date[8];
  std::snprintf(date, sizeof date, "%02d%02d%02d", today.day, today.month, today.year % 100);
  server.AddLetter("Subject: PPBR\n\n" +
                   testing::Layout(date, testing::Group("102", testing::Values(300))) + "\n");
  WriteSettings("FileCheck=0\nMailCheck=-1\nPeriodCheck=0\nMailDel=-1\nMailTimeShift=0\n");
  {
    IniFile ini(box.Path("trelvo.ini"));
    ini.WriteString("EMail", "Server", server.Address());
    ini.WriteString("EMail", "Login", testing::DovecotServer::kLogin);
    ini.WriteString("EMail", "Password", ScramblePassword(testing::DovecotServer::kPassword));
    ini.WriteString("EMail", "Time", "0:00:01");  // a poll every second
  }
  Spawn();
  ASSERT_TRUE(WaitFor([&] { return Stderr().find("Обработано писем: 1") != std::string::npos; }))
      << Stderr();
  // With file import off the start line names no import directory.
  EXPECT_NE(Stderr().find("Шлюз запущен: почта с " + server.Address()), std::string::npos)
      << Stderr();
  EXPECT_EQ(Stderr().find(box.Path("in")), std::string::npos) << Stderr();
  EXPECT_EQ(server.LetterCount(), 0);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);

  // 10:00 is the 20th point of the load series: 300 + 19.
  OikEmulator oik(box.Path("trelvo.oik.sqlite"), clock);
  const int32_t id = oik.tmcConnect("emulator", kOikClientTag);
  ASSERT_GE(id, 0);
  const std::string at_ten = oik.Utime2Str(oik.String2Utime(FormatDate(today) + " 10:00"));
  EXPECT_FLOAT_EQ(oik.tmcAnalog(id, {2, 1, 1}, at_ten), 319.0f);
  oik.tmcDisconnect(id);
}

TEST_F(HeadlessGatewayTest, ARefusedStartExitsNonZero) {
  WriteSettings("FileCheck=0\nMailCheck=0\n");
  Spawn();
  EXPECT_NE(WaitForExit(), 0);
  EXPECT_NE(box.ReadCp1251("trelvo.log").find("Все способы импорта отключены!"), std::string::npos);
}

TEST_F(HeadlessGatewayTest, AStoppingErrorIsPrintedAndExitsNonZero) {
  WriteSettings("FileCheck=-1\nMailCheck=0\nCheck=-1\nIni=" + box.Path("missing.ini") + "\n");
  Spawn();
  EXPECT_NE(WaitForExit(), 0);
  EXPECT_NE(Stderr().find("Ошибка: Не удалось открыть файл \"" + box.Path("missing.ini")),
            std::string::npos)
      << Stderr();
  EXPECT_EQ(Stderr().find("Шлюз запущен"), std::string::npos);
}

}  // namespace
}  // namespace trelvo

#endif  // TRELVO_BINARY
