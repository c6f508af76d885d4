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
  NewFileImporters importers = [this] {
    NewFileImporters xml_only;
    xml_only.Register(".xml", [this](const std::string& path) {
      imported.push_back(path);
      for (const auto& f : failing) {
        if (f == path) throw StoppingError("файл испорчен");
      }
    });
    return xml_only;
  }();
  DirectoryWatch watch{*ws, main_thread, importers};
  std::string in = box.Path("in/");
  int sentinels = 0;

  void SetUp() override {
    fs::create_directories(in);
    ws->import_settings.xml = true;
    ws->flags.gateway_running = true;
    watch.StartDirectoryWatch(in, true);
  }
  // Pumps the main thread until n imports have happened.
  bool PumpUntilImported(size_t n) {
    return WaitFor([&] {
      main_thread.RunPending();
      return imported.size() >= n;
    });
  }
  // Drops a sentinel file and pumps until it is imported; returns what was
  // imported before it, so that "nothing else was imported" is a sure answer.
  std::vector<std::string> ImportsBeforeSentinel() {
    const std::string name = "sentinel" + std::to_string(++sentinels) + ".xml";
    box.WriteFile("in/" + name, "<PBR/>");
    EXPECT_TRUE(WaitFor([&] {
      main_thread.RunPending();
      return !imported.empty() && imported.back() == in + name;
    }));
    std::vector<std::string> before(imported.begin(), imported.end() - 1);
    imported.clear();
    return before;
  }
  const std::vector<std::string>& MemIn() { return ws->journal().PaneLines(JournalPane::kMemIn); }
  bool MemInHas(const std::string& text) {
    for (const auto& line : MemIn()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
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
  imported.clear();

  box.WriteFile("in/c.tmp", "<PBR/>");
  fs::rename(in + "c.tmp", in + "c.xml");
  for (const char* ignored : {"in/A.XML", "in/d.Xml", "in/e.xls", "in/g.txt"})
    box.WriteFile(ignored, "x");
  fs::remove(in + "a.xml");
  EXPECT_TRUE(ImportsBeforeSentinel().empty());
}

TEST_F(DirectoryWatchTest, SubdirectoriesFollowTheTreeWithoutReportingTwiceOrOutside) {
  // A file made at once in a new directory: imported exactly once, by its relative name.
  fs::create_directories(in + "sub");
  box.WriteFile("in/sub/a.xml", "<PBR/>");
  EXPECT_EQ(ImportsBeforeSentinel(), std::vector<std::string>{in + "sub/a.xml"});

  // A directory renamed inside the tree brings nothing new; its watch follows it.
  fs::rename(in + "sub", in + "renamed");
  EXPECT_TRUE(ImportsBeforeSentinel().empty());
  box.WriteFile("in/renamed/b.xml", "<PBR/>");
  EXPECT_EQ(ImportsBeforeSentinel(), std::vector<std::string>{in + "renamed/b.xml"});

  // A directory moved out is no longer watched; one reached by a link never is.
  fs::rename(in + "renamed", box.Path("moved-out"));
  box.WriteFile("moved-out/c.xml", "<PBR/>");
  fs::create_directories(box.Path("outside"));
  fs::create_directory_symlink(box.Path("outside"), in + "link");
  box.WriteFile("outside/d.xml", "<PBR/>");
  EXPECT_TRUE(ImportsBeforeSentinel().empty());

  // After the watcher is started again without subdirectories (changed import settings).
  fs::create_directories(in + "sub2");
  watch.StartDirectoryWatch(in, false);
  box.WriteFile("in/sub2/e.xml", "<PBR/>");
  EXPECT_TRUE(ImportsBeforeSentinel().empty());
}

TEST_F(DirectoryWatchTest, SpreadsheetFilesFollowTheirOwnRules) {
  ws->import_settings.excel_check = true;
  for (const char* name : {"in/b.xls", "in/~$b.xlsx", "in/B.XLS", "in/c.csv"})
    box.WriteFile(name, "x");
  EXPECT_TRUE(ImportsBeforeSentinel().empty());  // the XML import saw none of them
  // Taken up as new files; no import is registered for them here.
  EXPECT_TRUE(MemInHas("Обнаружен новый файл \"b.xls\""));
  EXPECT_TRUE(MemInHas("Обнаружен новый файл \"c.csv\""));
  EXPECT_FALSE(MemInHas("~$b.xlsx"));
  EXPECT_FALSE(MemInHas("B.XLS"));
}

TEST_F(DirectoryWatchTest, FilesOfOneBatchAreHandledInOrderAndAFailureStopsNothing) {
  failing.push_back(in + "2.xml");
  for (const char* name : {"in/1.xml", "in/2.xml", "in/3.xml"}) box.WriteFile(name, "<PBR/>");
  ASSERT_TRUE(PumpUntilImported(3));
  EXPECT_EQ(imported, (std::vector<std::string>{in + "1.xml", in + "2.xml", in + "3.xml"}));
  EXPECT_EQ(clock.slept_ms, 15000);  // each file had its own 5 s wait
  EXPECT_TRUE(MemInHas("\"2.xml\": файл испорчен"));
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
  EXPECT_TRUE(ImportsBeforeSentinel().empty());
  EXPECT_TRUE(TryOpenExclusively(in + "held.xml"));
}

TEST_F(DirectoryWatchTest, WithTheGatewayStoppedALockedFileGetsAMessageBox) {
  ws->flags.gateway_running = false;
  const std::string path = box.WriteFile("in/locked.xml", "<PBR/>");
  const int fd = open(path.c_str(), O_RDONLY);  // our own descriptor holds it as well
  op.Answer(DialogButton::kOk);
  ASSERT_TRUE(WaitFor([&] {
    main_thread.RunPending();
    return !op.questions.empty();
  }));
  close(fd);
  EXPECT_EQ(op.questions[0].text, "Ошибка!\r\nНе удается открыть файл " + path);
  EXPECT_EQ(op.questions[0].type, DialogType::kError);
  EXPECT_TRUE(imported.empty());
}

TEST_F(DirectoryWatchTest, StoppingIsHarmlessIdleTwiceAndWithABatchWaiting) {
  watch.StopDirectoryWatch();
  watch.StopDirectoryWatch();
  EXPECT_FALSE(watch.Watching());
  watch.StartDirectoryWatch(box.Path("missing/"), true);
  EXPECT_FALSE(watch.Watching());
  EXPECT_NE(box.ReadCp1251("trelvo.log").find("Не удалось начать наблюдение"), std::string::npos);

  // A batch waits for the main thread when the watcher is stopped and destroyed:
  // it ends at once, and the batch then does nothing.
  {
    std::vector<DirectoryChange> seen;
    auto watcher = std::make_unique<DirectoryWatcher>(
        in, false, [&](const DirectoryChange& r) { seen.push_back(r); }, main_thread);
    box.WriteFile("in/late.xml", "<PBR/>");
    ASSERT_TRUE(WaitFor([&] { return main_thread.Pending() > 0; }));
    const auto start = std::chrono::steady_clock::now();
    watcher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    main_thread.RunPending();
    EXPECT_TRUE(seen.empty());
  }
}

TEST(DirectoryWatcher, RenamesInsideTheTreeArePairedAndMovesOutAreRemovals) {
  testing::Sandbox box;
  fs::create_directories(box.Path("in/sub"));
  fs::create_directories(box.Path("out"));
  box.WriteFile("in/a.tmp", "x");
  box.WriteFile("in/gone.xml", "x");
  QueuedMainThread main_thread;
  std::vector<DirectoryChange> records;
  DirectoryWatcher watcher(
      box.Path("in"), true, [&](const DirectoryChange& r) { records.push_back(r); }, main_thread);
  fs::rename(box.Path("in/a.tmp"), box.Path("in/sub/a.xml"));
  fs::rename(box.Path("in/gone.xml"), box.Path("out/gone.xml"));
  ASSERT_TRUE(WaitFor([&] {
    main_thread.RunPending();
    return records.size() >= 3;
  }));
  EXPECT_EQ(records[0].action, ChangeAction::kRenamedFrom);
  EXPECT_EQ(records[0].file_name, "a.tmp");
  EXPECT_EQ(records[1].action, ChangeAction::kRenamedTo);
  EXPECT_EQ(records[1].file_name, "sub/a.xml");
  EXPECT_EQ(records[1].old_name, "a.tmp");
  EXPECT_EQ(records[1].directory, box.Path("in/"));
  EXPECT_EQ(records[2].action, ChangeAction::kRemoved);
  EXPECT_EQ(records[2].file_name, "gone.xml");
  EXPECT_THROW(DirectoryWatcher(
                   box.Path("none"), false, [](const DirectoryChange&) {}, main_thread),
               DirectoryWatchError);
}

}  // namespace
}  // namespace trelvo
