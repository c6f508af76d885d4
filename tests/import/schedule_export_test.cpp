/*
 * Tests of the schedule export file: its name built from a prefix and an object's layout 12355
 * number, PBR keeping the previous export as pbrpred, a single PPBR file, and numbers that write
 * nothing. The fixture writes a three-entry address table (A with 7, B with 7.1, C with none), and
 * the last argument of WriteScheduleExport picks an entry by index: 0 is A, 1 is B, 2 is C.
 */
#include "import/schedule_export.h"

#include <gtest/gtest.h>

#include "core/platform/file_io.h"
#include "core/schedule/tit_address_table.h"
#include "core/startup_shutdown.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

struct ScheduleExportTest : ::testing::Test, testing::WorkstationFixture {
  Workstation& w = *ws;
  void SetUp() override {
    StartUp(w);
    TitAddressTable(w.settings().ini())
        .WriteTableAddr({TableAddrEntry::Split("A;7"), TableAddrEntry::Split("B;7.1"),
                         TableAddrEntry::Split("C;")});
  }
  std::string Exported(const char* name) { return box.ReadCp1251(std::string("Data/") + name); }
};

TEST_F(ScheduleExportTest, NamesFollowTheLayoutNumber) {
  EXPECT_EQ(ScheduleExportFileName("pbrlast-", "7"), "pbrlast-7.txt");
  // The last dot and what follows it are dropped, so "7.1" gives 7 and "a.b.c" gives a.b.
  EXPECT_EQ(ScheduleExportFileName("pbrlast-", "7.1"), "pbrlast-7.txt");
  EXPECT_EQ(ScheduleExportFileName("ppbr-", "a.b.c"), "ppbr-a.b.txt");
}

TEST_F(ScheduleExportTest, PbrKeepsThePreviousExportAsPbrpred) {
  w.Day(ScheduleKind::kPbr).Cell(1, 1) = "1,5";
  WriteScheduleExport(w, ScheduleKind::kPbr, "15.03.2007", 0);
  // No pbrlast file existed before, so there is nothing to keep as pbrpred.
  EXPECT_FALSE(FileExists(w.options.day_dir + "pbrpred-7.txt"));
  const std::string first = Exported("pbrlast-7.txt");
  EXPECT_EQ(first.substr(0, 12), "5\r\n49\r\n1,5\r\n");  // the day-file layout
  EXPECT_TRUE(first.ends_with("\r\n15.03.2007\r\n"));

  w.Day(ScheduleKind::kPbr).Cell(1, 1) = "2";
  WriteScheduleExport(w, ScheduleKind::kPbr, "16.03.2007", 1);  // "7.1": the same file
  EXPECT_EQ(Exported("pbrpred-7.txt"), first);
  EXPECT_TRUE(Exported("pbrlast-7.txt").ends_with("\r\n16.03.2007\r\n"));
}

TEST_F(ScheduleExportTest, PpbrHasOneFileAndNoNumberWritesNothing) {
  WriteScheduleExport(w, ScheduleKind::kPpbr, "16.03.2007", 0);
  EXPECT_TRUE(FileExists(w.options.day_dir + "ppbr-7.txt"));
  // C has an empty number, so no file is written, not even one named "pbrlast-.txt".
  WriteScheduleExport(w, ScheduleKind::kPbr, "16.03.2007", 2);
  EXPECT_FALSE(FileExists(w.options.day_dir + "pbrlast-.txt"));
  EXPECT_FALSE(FileExists(w.options.day_dir + "pbrlast-7.txt"));
}

TEST_F(ScheduleExportTest, ANumberWithADirectorySeparatorWritesNothingAndIsJournalled) {
  // With these directories present "x/../../1" leads out of the day-file directory.
  MakeDirectories(w.options.day_dir + "pbrlast-x");
  MakeDirectories(w.options.day_dir + "ppbr-x");
  // Each number holds "/" or "\", and the entry is passed directly instead of by table index.
  for (const char* number : {"x/../../1", "..\\1", "/tmp/1"}) {
    const TableAddrEntry entry = TableAddrEntry::Split(std::string("D;") + number);
    WriteScheduleExport(w, ScheduleKind::kPbr, "15.03.2007", entry);
    WriteScheduleExport(w, ScheduleKind::kPpbr, "15.03.2007", entry);
    const std::string log = box.ReadCp1251("trelvo.log");
    EXPECT_NE(log.find(std::string(" Файл экспорта объекта D не записан: номер в макете 12355 \"") +
                       number + "\" содержит разделитель каталогов"),
              std::string::npos)
        << number << log;
  }
  // These are the places the first and third numbers would have led to.
  EXPECT_FALSE(FileExists(box.Path("1.txt")));
  EXPECT_FALSE(FileExists("/tmp/1.txt"));
  EXPECT_FALSE(FileExists(w.options.day_dir + "pbrlast-..\\1.txt"));
}

}  // namespace
}  // namespace trelvo
