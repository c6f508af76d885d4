// What an import leaves in the files a restarted program reads: the latest PBR
// time and the dates in the settings file, written once per imported file, and
// day files that a failed read at start-up never lets a save overwrite.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "core/schedule/day_store.h"
#include "core/schedule/tit_address_table.h"
#include "core/settings/ini_file.h"
#include "core/startup_shutdown.h"
#include "import/xml/xml_schedule_import.h"
#include "oik/oik_emulator.h"
#include "support/workstation_fixture.h"
#include "xml_schedule_test_support.h"

namespace trelvo {
namespace {

using testing::XmlDay;
using testing::XmlObject;
using testing::XmlPoint;
using testing::XmlSchedule;
constexpr auto kPbr = ScheduleKind::kPbr;
constexpr auto kPpbr = ScheduleKind::kPpbr;

// The names of the files renamed into or deleted from a directory, in order.
class DirectoryEvents {
 public:
  explicit DirectoryEvents(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_DELETE);
  }
  ~DirectoryEvents() { ::close(fd_); }
  // "+name" for a file renamed into place, "-name" for a deleted one.
  std::vector<std::string> Read() {
    std::vector<std::string> out;
    alignas(inotify_event) char buf[65536];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
      for (char* p = buf; p < buf + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len > 0) out.push_back((e->mask & IN_DELETE ? "-" : "+") + std::string(e->name));
        p += sizeof(inotify_event) + e->len;
      }
    }
    return out;
  }

 private:
  int fd_;
};

struct ImportStateOnDiskTest : ::testing::Test, testing::WorkstationFixture {
  void WriteSettings(const char* date) {
    box.WriteCp1251("trelvo.ini",
                    std::string("[CurrentDate]\ndate1=") + date + "\ndate2=" + date +
                        "\n[Import]\nTimeShift=1\nFileDel=-1\n"
                        "[TableAddr]\nCount=2\n0=A;7;1:1:1;1:1:2;1:1:3;2:1:1;2:1:2;2:1:3;\n"
                        "1=B;8;1:2:1;1:2:2;1:2:3;2:2:1;2:2:2;2:2:3;\n");
  }
  std::string Settings(const char* section, const char* key) {
    return IniFile(paths.settings).ReadString(section, key, "(нет)");
  }
  std::string DayPath(const char* date, ScheduleKind kind) {
    return DayFileName(ws->options.day_dir, date, kind);
  }
};

TEST_F(ImportStateOnDiskTest, TheLatestPbrTimeAndTheDatesAreWrittenOnceBeforeTheFileIsDeleted) {
  WriteSettings("15.03.2007");
  StartUp(*ws);
  // Both objects cross midnight: four day switches, each of which left the date in the file.
  const std::string path =
      box.WriteFile("a.xml", XmlSchedule("PBR", XmlObject("A", XmlDay("2007-03-15", 1)) +
                                                    XmlObject("B", XmlDay("2007-03-15", 100))));
  // The gateway's connection: the file is deleted only when every day has been sent.
  OikEmulator oik(paths.oik_store, clock);
  ws->flags.gateway_connection = oik.tmcConnect("oik", kOikClientTag);
  ws->flags.gateway_running = true;
  DirectoryEvents events(box.dir());
  ImportXmlFile(*ws, &oik, path, true);
  EXPECT_FALSE(FileExists(path));
  std::vector<std::string> events_seen = events.Read();
  std::erase_if(events_seen,
                [](const std::string& e) { return e.find("trelvo.oik") != std::string::npos; });
  EXPECT_EQ(events_seen, (std::vector<std::string>{"+trelvo.ini", "-a.xml"}));
  EXPECT_EQ(Settings("TimeCheck", "Val"), "15.03.2007 1:00:00");
  EXPECT_EQ(Settings("CurrentDate", "date1"), "15.03.2007");

  // A program killed now starts again with that time: an older PBR is refused.
  Restart();
  StartUp(*ws);
  EXPECT_EQ(ws->flags.last_pbr_time, (DateTime{2007, 3, 15, 1, 0, 0}));
}

TEST_F(ImportStateOnDiskTest, AnObjectStoppedBeforeAnyOfItsDaysIsStoredDoesNotMoveTheLatestPbr) {
  WriteSettings("15.03.2007");
  StartUp(*ws);
  ws->flags.last_pbr_time = {2007, 3, 14, 0, 0, 0};
  // The first point is for another day than the one shown, so it switches the day
  // (saving the day shown) before the object stops at its second point.
  const std::string path = box.WriteFile(
      "a.xml", XmlSchedule("PBR", XmlObject("A", {XmlPoint{"2007-03-16T00:00:00", {"1", "2", "0"}},
                                                  XmlPoint{"bad", {"1", "2", "0"}}})));
  ImportXmlFile(*ws, nullptr, path, true);
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(ws->flags.last_pbr_time, (DateTime{2007, 3, 14, 0, 0, 0}));
  EXPECT_NE(Settings("TimeCheck", "Val"), "16.03.2007 1:00:00");
}

TEST_F(ImportStateOnDiskTest, AnUnreadableDayFileIsReportedAndNeverSavedOver) {
  WriteSettings("14.03.2007");
  const std::string damaged = "x\r\n49\r\n";
  MakeDirectories(box.Path("Data"));
  box.WriteFile("Data/14_03_2007(1).txt", damaged);
  DaySchedule intact;
  intact.Cell(2, 3) = "7";
  WriteDayFile(box.Path("Data/14_03_2007(2).txt"), intact, "14.03.2007");
  StartUp(*ws);
  // Each kind is read on its own.
  EXPECT_EQ(ws->Day(kPpbr).Cell(2, 3), "7");
  EXPECT_NE(box.ReadCp1251("trelvo.log").find("14_03_2007(1).txt"), std::string::npos);

  // A PPBR for tomorrow moves the PPBR day: the day left keeps what its file held.
  const std::string path = box.WriteFile(
      "a.xml",
      XmlSchedule("PPBR", XmlObject("A", {XmlPoint{"2007-03-16T02:00:00", {"1", "2", "0"}}})));
  ImportXmlFile(*ws, nullptr, path, false);
  DaySchedule stored;
  ReadDayFile(DayPath("14.03.2007", kPpbr), stored, ',');
  EXPECT_EQ(stored.Cell(2, 3), "7");
  EXPECT_EQ(DayPath("16.03.2007", kPpbr), DayFilePath(*ws, ws->RememberedDate(kPpbr), kPpbr));

  // Neither "Сохранить" nor leaving the day writes the empty day over the unread file.
  PressSave(*ws);
  ws->active_page = Page::kPbr;
  SetDateControlText(*ws, kPbr, "13.03.2007");
  EXPECT_EQ(box.ReadFile("Data/14_03_2007(1).txt"), damaged);
  EXPECT_NE(box.ReadCp1251("trelvo.log").find("не был прочитан"), std::string::npos);
}

}  // namespace
}  // namespace trelvo
