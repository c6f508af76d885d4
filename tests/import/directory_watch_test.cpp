#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/errors.h"
#include "import/directory_watcher.h"
#include "import/exclusive_open.h"
#include "import/new_file_dispatch.h"
#include "support/queued_main_thread.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using testing::QueuedMainThread;
using testing::WaitFor;
using testing::WorkstationFixture;

// A watched import directory "in/" with XML import on and the gateway running;
// the imports only record the paths they were given.
struct DirectoryWatchTest : ::testing::Test, WorkstationFixture {
  QueuedMainThread main_thread;
  std::vector<std::string> imported;
  std::vector<std::string> failing;  // paths whose import throws
  NewFileImporters importers{[this](const std::string& path) {
                               imported.push_back(path);
                               for (const auto& f : failing) {
                                 if (f == path) throw StoppingError("файл испорчен");
                               }
                             },
                             {}};
  DirectoryWatch watch{*ws, main_thread, importers};
  std::string in = box.Path("in/");

  void SetUp() override {
    fs::create_directories(in);
    ws->import_settings.xml = true;
    ws->flags.gateway_running = true;
    watch.StartDirectoryWatch(in, true);
  }
  // Pumps the main thread until n imports have happened (or a short while passed).
  bool PumpUntilImported(size_t n) {
    return WaitFor([&] {
      main_thread.RunPending();
      return imported.size() >= n;
    });
  }
  void PumpAWhile() {
    WaitFor(
        [&] {
          main_thread.RunPending();
          return false;
        },
        std::chrono::milliseconds(300));
  }
  const std::vector<std::string>& MemIn() { return ws->journal().PaneLines(JournalPane::kMemIn); }
};

TEST_F(DirectoryWatchTest, CopiedAndMovedInFilesAreImportedRenamesAreNot) {
  box.WriteFile("in/a.xml", "<PBR/>");
  ASSERT_TRUE(PumpUntilImported(1));
  EXPECT_EQ(imported[0], in + "a.xml");
  EXPECT_NE(MemIn()[0].find("Обнаружен новый файл \"a.xml\""), std::string::npos);
  EXPECT_EQ(clock.slept_ms, 5000);  // the first wait, and the file opened at once
  EXPECT_TRUE(ws->flags.gateway_button_enabled);
  EXPECT_EQ(ws->journal().StatusText(), "");

  box.WriteFile("elsewhere/b.xml", "<PBR/>");
  fs::rename(box.Path("elsewhere/b.xml"), in + "b.xml");
  ASSERT_TRUE(PumpUntilImported(2));
  EXPECT_EQ(imported[1], in + "b.xml");

  box.WriteFile("in/c.tmp", "<PBR/>");
  fs::rename(in + "c.tmp", in + "c.xml");
  for (const char* ignored : {"in/A.XML", "in/d.Xml", "in/e.xls", "in/~$f.xlsx", "in/g.txt"})
    box.WriteFile(ignored, "x");
  fs::remove(in + "a.xml");
  PumpAWhile();
  EXPECT_EQ(imported.size(), 2u);
}

TEST_F(DirectoryWatchTest, FilesInNewSubdirectoriesAreImportedWithTheirRelativeName) {
  fs::create_directories(in + "sub");
  PumpAWhile();
  box.WriteFile("in/sub/a.xml", "<PBR/>");
  ASSERT_TRUE(PumpUntilImported(1));
  EXPECT_EQ(imported[0], in + "sub/a.xml");

  watch.StartDirectoryWatch(in, false);  // as after a change of the import settings
  box.WriteFile("in/sub/b.xml", "<PBR/>");
  box.WriteFile("in/c.xml", "<PBR/>");
  ASSERT_TRUE(PumpUntilImported(2));
  PumpAWhile();
  EXPECT_EQ(imported, (std::vector<std::string>{in + "sub/a.xml", in + "c.xml"}));
}

TEST_F(DirectoryWatchTest, FilesOfOneBatchAreHandledInOrderAndAFailureStopsNothing) {
  failing.push_back(in + "2.xml");
  for (const char* name : {"in/1.xml", "in/2.xml", "in/3.xml"}) box.WriteFile(name, "<PBR/>");
  ASSERT_TRUE(PumpUntilImported(3));
  EXPECT_EQ(imported, (std::vector<std::string>{in + "1.xml", in + "2.xml", in + "3.xml"}));
  bool reported = false;
  for (const auto& line : MemIn())
    reported |= line.find("\"2.xml\": файл испорчен") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_TRUE(ws->flags.gateway_button_enabled);
}

TEST_F(DirectoryWatchTest, AFileHeldOpenByAnotherProcessIsReportedAndNeverImported) {
  const std::string path = box.WriteFile("held.bin", "<PBR/>");
  const pid_t child = fork();
  if (child == 0) {
    open(path.c_str(), O_RDONLY);  // holds the file until killed
    pause();
    _exit(0);
  }
  ASSERT_TRUE(WaitFor([&] { return !TryOpenExclusively(path); }));
  fs::rename(path, in + "held.xml");
  const bool seen = WaitFor([&] {
    main_thread.RunPending();
    return MemIn().size() >= 2;
  });
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(seen);
  EXPECT_EQ(clock.slept_ms, 15000);
  EXPECT_NE(MemIn()[1].find("Не удалось открыть файл \"held.xml\""), std::string::npos);
  PumpAWhile();
  EXPECT_TRUE(imported.empty());
  EXPECT_TRUE(TryOpenExclusively(in + "held.xml"));
}

TEST_F(DirectoryWatchTest, StoppingIsHarmlessIdleTwiceAndAfterTheEnd) {
  watch.StopDirectoryWatch();
  watch.StopDirectoryWatch();
  EXPECT_FALSE(watch.Watching());
  box.WriteFile("in/late.xml", "<PBR/>");
  PumpAWhile();
  EXPECT_TRUE(imported.empty());
  watch.StartDirectoryWatch(box.Path("missing/"), true);
  EXPECT_FALSE(watch.Watching());
  EXPECT_NE(box.ReadCp1251("trelvo.log").find("Не удалось начать наблюдение"), std::string::npos);
  watch.StopDirectoryWatch();
}

TEST(DirectoryWatcher, RenamesInsideTheTreeArePairedAndMovesOutAreRemovals) {
  testing::Sandbox box;
  fs::create_directories(box.Path("in/sub"));
  fs::create_directories(box.Path("out"));
  box.WriteFile("in/a.tmp", "x");
  box.WriteFile("in/gone.xml", "x");
  QueuedMainThread main_thread;
  std::vector<TInfoCallBack> records;
  TWFS watcher(
      box.Path("in"), true, [&](const TInfoCallBack& r) { records.push_back(r); }, main_thread);
  fs::rename(box.Path("in/a.tmp"), box.Path("in/sub/a.xml"));
  fs::rename(box.Path("in/gone.xml"), box.Path("out/gone.xml"));
  ASSERT_TRUE(WaitFor([&] {
    main_thread.RunPending();
    return records.size() >= 3;
  }));
  EXPECT_EQ(records[0].action, 4u);
  EXPECT_EQ(records[0].file_name, "a.tmp");
  EXPECT_EQ(records[1].action, 5u);
  EXPECT_EQ(records[1].file_name, "sub/a.xml");
  EXPECT_EQ(records[1].old_name, "a.tmp");
  EXPECT_EQ(records[1].directory, box.Path("in/"));
  EXPECT_EQ(records[2].action, 2u);
  EXPECT_EQ(records[2].file_name, "gone.xml");
  EXPECT_THROW(TWFS(
                   box.Path("none"), false, [](const TInfoCallBack&) {}, main_thread),
               WFSError);
}

}  // namespace
}  // namespace trelvo
