#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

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
  std::vector<std::string> failing;   // paths whose import throws
  std::vector<std::string> deleting;  // paths the import deletes, as a successful one does
  NewFileImporters importers = [this] {
    NewFileImporters xml_only;
    xml_only.Register(".xml", [this](const std::string& path) {
      imported.push_back(path);
      if (std::find(deleting.begin(), deleting.end(), path) != deleting.end()) fs::remove(path);
      for (const auto& f : failing) {
        if (f == path) throw StoppingError("файл испорчен");
      }
      return ImportOutcome::kLoaded;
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

TEST_F(DirectoryWatchTest, NamesAreTakenExactlyAsTheDirectoryGivesThem) {
  for (const char* name : {"in/ lead.xml", "in/\ttab.xml", "in/trail.xml "})
    box.WriteFile(name, "<PBR/>");
  const std::vector<std::string> before = ImportsBeforeSentinel();
  // "trail.xml " ends in ".xml ", which is not the extension ".xml".
  EXPECT_EQ(before, (std::vector<std::string>{in + " lead.xml", in + "\ttab.xml"}));
  for (const std::string& path : before) EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(DirectoryWatchTest, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((in + "pipe.xml").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", in + "zero.xml");
  EXPECT_TRUE(ImportsBeforeSentinel().empty());
  EXPECT_TRUE(MemInHas("Файл \"pipe.xml\" не загружен: это не обычный файл"));
  EXPECT_TRUE(MemInHas("Файл \"zero.xml\" не загружен: это не обычный файл"));
  EXPECT_NE(box.ReadCp1251("trelvo.log")
                .find(" Файл " + in + "zero.xml не загружен: это не обычный файл"),
            std::string::npos);
  EXPECT_EQ(clock.slept_ms, 5000);  // only the sentinel waited
}

TEST_F(DirectoryWatchTest, ACorrectedFileWrittenOverAKeptOneIsImportedAgain) {
  // The test's import keeps every file, as a refused schedule is kept.
  box.WriteFile("in/a.xml", "<PBR>first</PBR>");
  EXPECT_EQ(ImportsBeforeSentinel(), std::vector<std::string>{in + "a.xml"});
  EXPECT_TRUE(ImportsBeforeSentinel().empty());  // its own writing is not a second arrival

  box.WriteFile("in/a.xml", "<PBR>corrected</PBR>");  // written over in place
  EXPECT_EQ(ImportsBeforeSentinel(), std::vector<std::string>{in + "a.xml"});

  // The close of a file written for the first time, and imported and deleted
  // since, brings nothing more.
  deleting.push_back(in + "gone.xml");
  box.WriteFile("in/gone.xml", "<PBR/>");
  EXPECT_EQ(ImportsBeforeSentinel(), std::vector<std::string>{in + "gone.xml"});
  EXPECT_FALSE(MemInHas("Не удалось открыть файл"));

  // A name given by a rename inside the directory stays ignored when written to.
  box.WriteFile("in/c.tmp", "<PBR/>");
  fs::rename(in + "c.tmp", in + "c.xml");
  box.WriteFile("in/c.xml", "<PBR>again</PBR>");
  EXPECT_TRUE(ImportsBeforeSentinel().empty());
}

// Lowers the length of the kernel's queue of change events for the inotify
// instances made while it lives, when the system lets the test do so.
class ShortEventQueue {
 public:
  explicit ShortEventQueue(int events) {
    std::ifstream in(kPath);
    in >> old_;
    std::ofstream out(kPath);
    lowered_ = static_cast<bool>(out << events << std::flush);
  }
  ~ShortEventQueue() { Restore(); }
  void Restore() {
    if (!lowered_) return;
    std::ofstream(kPath) << old_ << std::flush;
    lowered_ = false;
  }
  // Events that fill the queue as it is now.
  int Capacity() const {
    std::ifstream in(kPath);
    int n = 0;
    in >> n;
    return n;
  }

 private:
  static constexpr const char* kPath = "/proc/sys/fs/inotify/max_queued_events";
  int old_ = 0;
  bool lowered_ = false;
};

TEST_F(DirectoryWatchTest, ALostQueueIsJournalledAndEveryNewFileFoundByARescan) {
  box.WriteFile("in/old.xml", "<PBR/>");  // there before the gateway started
  box.WriteFile("in/kept.xml", "<PBR/>");
  int capacity = 0;
  {
    ShortEventQueue queue(16);
    capacity = queue.Capacity();
    watch.StartDirectoryWatch(in, true);  // its queue holds 16 events where the system allows
  }
  box.WriteFile("in/kept.xml", "<PBR>kept</PBR>");  // handled and kept before the burst
  EXPECT_EQ(ImportsBeforeSentinel(), std::vector<std::string>{in + "kept.xml"});

  // The watcher waits for the main thread with the first file while the burst
  // fills the queue; a directory is made in the middle of it.
  box.WriteFile("in/first.xml", "<PBR/>");
  ASSERT_TRUE(WaitFor([&] { return main_thread.Pending() > 0; }));
  const int files = capacity / 2 + 20;
  std::vector<std::string> expected = {in + "first.xml"};
  for (int i = 0; i < files; ++i) {
    if (i == files / 2) fs::create_directories(in + "sub");
    const std::string name = (i > files / 2 && i % 2 ? "sub/" : "") + std::to_string(i) + ".xml";
    box.WriteFile("in/" + name, "<PBR/>");
    expected.push_back(in + name);
  }
  ASSERT_TRUE(PumpUntilImported(expected.size()));
  // Every file once, whether its own record or the rescan brought it; nothing older.
  std::vector<std::string> got = ImportsBeforeSentinel();
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(MemInHas("Очередь уведомлений о новых файлах переполнена"));
  EXPECT_NE(box.ReadCp1251("trelvo.log").find(" Очередь уведомлений о новых файлах переполнена"),
            std::string::npos);

  // The directory made during the burst is watched.
  box.WriteFile("in/sub/late.xml", "<PBR/>");
  EXPECT_EQ(ImportsBeforeSentinel(), std::vector<std::string>{in + "sub/late.xml"});
}

// The import directory removed and made again, or moved away and replaced by
// a new one: the new directory is watched, the files it already holds are
// found, and nothing of the directory moved away is taken.
TEST_F(DirectoryWatchTest, AnImportDirectoryReplacedIsWatchedAgain) {
  const auto pump_until_journal = [&](const std::string& text) {
    return WaitFor([&] {
      main_thread.RunPending();
      return MemInHas(text);
    });
  };
  fs::remove_all(in);
  ASSERT_TRUE(pump_until_journal("пропала (удалена, перемещена или отключена)"));
  fs::create_directories(in + "sub");
  box.WriteFile("in/sub/made-before-the-watch.xml", "<PBR/>");
  ASSERT_TRUE(pump_until_journal("снова доступна: файлы в ней просматриваются заново"));
  EXPECT_EQ(ImportsBeforeSentinel(),
            std::vector<std::string>{in + "sub/made-before-the-watch.xml"});
  ws->journal().ClearPane(JournalPane::kMemIn);

  fs::rename(in, box.Path("in.old"));
  fs::create_directories(in);
  box.WriteFile("in.old/into-the-old-one.xml", "<PBR/>");
  ASSERT_TRUE(pump_until_journal("снова доступна: файлы в ней просматриваются заново"));
  EXPECT_TRUE(ImportsBeforeSentinel().empty());
  EXPECT_NE(box.ReadCp1251("trelvo.log").find(" Директория импорта \"" + in + "\" снова доступна"),
            std::string::npos);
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
