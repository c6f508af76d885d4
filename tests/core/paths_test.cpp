#include "core/platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/platform/file_io.h"
#include "support/sandbox.h"

namespace trelvo {
namespace {

TEST(InstallationPaths, BasePathWithoutIni) {
  struct Case {
    bool writable;
    const char* config_home;
    const char* home;
    const char* base;
  };
  const Case cases[] = {
      // A directory the user may write to keeps the files beside the executable.
      {true, "/cfg", "/home/u", "/opt/trelvo/trelvo"},
      // An installed program: the user's configuration directory.
      {false, "/cfg", "/home/u", "/cfg/trelvo/trelvo"},
      {false, "/cfg/", "/home/u", "/cfg/trelvo/trelvo"},
      {false, "", "/home/u", "/home/u/.config/trelvo/trelvo"},
      // A relative XDG_CONFIG_HOME is not a valid one and is ignored.
      {false, "cfg", "/home/u", "/home/u/.config/trelvo/trelvo"},
      // Nowhere else to go: beside the executable, where the failure to write is reported.
      {false, "", "", "/opt/trelvo/trelvo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.config_home) + " | " + c.home + " | " + (c.writable ? "w" : "r"));
    EXPECT_EQ(DefaultBasePath("/opt/trelvo/trelvo", c.writable, c.config_home, c.home), c.base);
  }
}

TEST(InstallationPaths, SystemProgramDirectoriesAreNeverTheBase) {
  for (const char* dir : {"/usr/bin", "/usr/bin/", "/usr/local/bin/", "/bin", "/sbin/"})
    EXPECT_TRUE(SystemProgramDirectory(dir)) << dir;
  for (const char* dir : {"/opt/trelvo/", "/home/u/trelvo", "/binaries/", "/"})
    EXPECT_FALSE(SystemProgramDirectory(dir)) << dir;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(InstallationPaths, UnwritableExecutableDirectoryMovesEveryFileToTheConfigDirectory) {
  testing::Sandbox box;
  ScopedEnv config("XDG_CONFIG_HOME", box.Path("config"));

  // The tests run as root too, who may write anywhere: a directory that does
  // not exist stands for one that cannot be written to.
  const auto installed = InstallationPaths::FromExecutable("/nonexistent-trelvo-dir/bin/trelvo");
  const std::string base = box.Path("config/trelvo/trelvo");
  EXPECT_EQ(installed.base, base);
  EXPECT_EQ(installed.settings, base + ".ini");
  EXPECT_EQ(installed.log, base + ".log");
  EXPECT_EQ(installed.history, base + ".all");
  EXPECT_EQ(installed.oik_store, base + ".oik.sqlite");
  EXPECT_EQ(installed.default_data, box.Path("config/trelvo/Data/"));
  EXPECT_EQ(installed.executable, "/nonexistent-trelvo-dir/bin/trelvo");
  // Created on the first start, so the settings and the log can be written.
  EXPECT_TRUE(DirectoryWritable(box.Path("config/trelvo")));

  // A writable directory keeps the rule of the base path beside the executable.
  ASSERT_TRUE(MakeDirectories(box.Path("bin.d")));
  EXPECT_EQ(InstallationPaths::FromExecutable(box.Path("bin.d/trelvo.exe")).settings,
            box.Path("bin.d/trelvo.ini"));

  // --ini always wins.
  EXPECT_EQ(InstallationPaths::FromSettingsFile("/usr/bin/trelvo", box.Path("x/site.ini")).log,
            box.Path("x/site.log"));
}

}  // namespace
}  // namespace trelvo
