// Permissions of the files the program writes by atomic replace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/platform/file_io.h"
#include "core/settings/ini_file.h"
#include "support/sandbox.h"

namespace trelvo {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sets the process's umask for one test and puts the old one back.
struct UmaskScope {
  explicit UmaskScope(mode_t mask) : old(::umask(mask)) {}
  ~UmaskScope() { ::umask(old); }
  mode_t old;
};

TEST(FileModesTest, NewFilesFollowTheUmaskReplacedFilesKeepTheirMode) {
  testing::Sandbox box;
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    UmaskScope scope(mask);
    const std::string day = box.Path("day-" + std::to_string(mask) + ".txt");
    WriteFileAtomically(day, "5\r\n");
    EXPECT_EQ(ModeOf(day), 0666 & ~mask) << std::oct << mask;
    ASSERT_EQ(::chmod(day.c_str(), 0604), 0);
    WriteFileAtomically(day, "49\r\n");
    EXPECT_EQ(ModeOf(day), 0604u) << std::oct << mask;
    EXPECT_EQ(box.ReadFile("day-" + std::to_string(mask) + ".txt"), "49\r\n");
  }
}

TEST(FileModesTest, ANewSettingsFileIsTheOwnersOnly) {
  testing::Sandbox box;
  UmaskScope scope(022);
  IniFile ini(box.Path("trelvo.ini"));
  ini.WriteString("Server", "Pas", "611 511 411");
  EXPECT_EQ(ModeOf(ini.path()), 0600u);
  // The mode an administrator gave the file stays.
  ASSERT_EQ(::chmod(ini.path().c_str(), 0640), 0);
  ini.WriteString("Server", "Log", "user");
  EXPECT_EQ(ModeOf(ini.path()), 0640u);
}

}  // namespace
}  // namespace trelvo
