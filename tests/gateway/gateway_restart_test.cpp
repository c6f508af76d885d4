// `trelvo --gateway` killed with SIGKILL and started again: it knows it ran,
// imports the file it was handling, keeps the latest PBR time it took, and
// clears the temporary files of writes the kill cut short.
#ifdef TRELVO_BINARY

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/settings/ini_file.h"
#include "gateway_process.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;
using GatewayRestartTest = testing::GatewayProcessTest;

TEST_F(GatewayRestartTest, AfterSigkillItComesBackAndImportsTheFileItWasHandling) {
  WriteSettings("FileCheck=-1\nMailCheck=0\nXML=1\nFileDel=-1\n");
  Spawn();
  ASSERT_TRUE(WaitUntilRunning());
  IniFile ini(box.Path("trelvo.ini"));
  EXPECT_EQ(ini.ReadString("AutoUpdate", "Check", ""), "1");

  // Killed while it waits for the new file to be written completely.
  fs::copy_file(std::string(TRELVO_SOURCE_DIR) + "/examples/pbr-sample.xml",
                box.Path("pbr-sample.xml"));
  fs::rename(box.Path("pbr-sample.xml"), box.Path("in/pbr-sample.xml"));
  ASSERT_TRUE(WaitFor([&] { return Stderr().find("Обнаружен новый файл") != std::string::npos; }));
  Kill(SIGKILL);
  ASSERT_EQ(WaitForExit(), 128 + SIGKILL);
  ASSERT_TRUE(fs::exists(box.Path("in/pbr-sample.xml")));
  EXPECT_EQ(ini.ReadString("AutoUpdate", "Check", ""), "1");  // the window would restart it
  // What a write cut short by the kill leaves beside its file.
  const std::string temp = box.WriteFile("Data/15_12_2026(1).txt.trelvo-tmp.Ab12Cd", "5\r\n");
  const std::string foreign = box.WriteFile("Data/notes.txt.Ab12Cd", "kept");

  Spawn();
  ASSERT_TRUE(WaitUntilRunning(2));
  ASSERT_TRUE(
      WaitFor([&] { return !fs::exists(box.Path("in/pbr-sample.xml")); }, std::chrono::seconds(30)))
      << Log();
  ASSERT_TRUE(WaitFor([&] { return Log().find("Станция-2") != std::string::npos; }));
  EXPECT_TRUE(fs::exists(box.Path("Data/15_12_2026(1).txt")));
  EXPECT_TRUE(fs::exists(box.Path("Data/pbrlast-102.txt")));
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(foreign));

  // Killed again: the latest PBR time it took is in the settings file all the same.
  Kill(SIGKILL);
  ASSERT_EQ(WaitForExit(), 128 + SIGKILL);
  EXPECT_EQ(ini.ReadString("TimeCheck", "Val", ""), "15.12.2026");
}

}  // namespace
}  // namespace trelvo

#endif  // TRELVO_BINARY
