/*
 * Tests for importing PBR and PPBR schedules from XML files, built with the support helpers, into
 * day files and the OIK emulator. The fixture starts a workstation whose settings fix the current
 * day at 15.03.2007 with a one-hour time shift, then fills the TIT address table. Each test builds
 * a file and calls ImportXmlFile in automatic or manual mode. It then checks the journal panes,
 * the log, the stored day files, last_pbr_time and whether the file survived. StartGateway must
 * run before an automatic import if the test expects values to reach the OIK.
 */
#include "import/xml/xml_schedule_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "core/schedule/day_store.h"
#include "core/schedule/tit_address_table.h"
#include "core/startup_shutdown.h"
#include "oik/oik_emulator.h"
#include "oik/oik_store.h"
#include "oik/oik_tool.h"
#include "support/workstation_fixture.h"
#include "xml_schedule_test_support.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using testing::WorkstationFixture;
using testing::XmlDay;
using testing::XmlObject;
using testing::XmlPoint;
using testing::XmlSchedule;
constexpr auto kPbr = ScheduleKind::kPbr;
constexpr auto kPpbr = ScheduleKind::kPpbr;

// Objects A, B and C with layout numbers 7, 8.1 and none; PPBR addresses 1:n:1…3,
// PBR addresses 2:n:1…3 (value, minimum, maximum).
const char* const kEntries[] = {
    "A;7;1:1:1;1:1:2;1:1:3;2:1:1;2:1:2;2:1:3;",
    "B;8.1;1:2:1;1:2:2;1:2:3;2:2:1;2:2:2;2:2:3;",
    "C;;1:3:1;1:3:2;1:3:3;2:3:1;2:3:2;2:3:3;",
};

struct XmlImportTest : ::testing::Test, WorkstationFixture {
  Workstation& w = *ws;
  // Emulated OIK over the fixture's store file; the import receives it as a pointer and the tests
  // read back what it stored.
  OikEmulator oik{paths.oik_store, clock};

  void SetUp() override {
    // The ini is written before StartUp so that startup reads the 15.03.2007 date and TimeShift=1;
    // every time check below assumes written times move forward by one hour.
    box.WriteCp1251("trelvo.ini",
                    "[CurrentDate]\ndate1=15.03.2007\ndate2=15.03.2007\n"
                    "[Import]\nTimeShift=1\nFileDel=-1\n");
    StartUp(w);
    // Only object A is looked up by default; tests that need B or C widen the table.
    SetTable(1);
  }

  // The first entries of kEntries as the TIT address table.
  void SetTable(int count) {
    std::vector<TableAddrEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back(TableAddrEntry::Split(kEntries[i]));
    // Writes the whole table through the settings ini, replacing any entries from an earlier call.
    TitAddressTable(w.settings().ini()).WriteTableAddr(entries);
  }

  void StartGateway() {
    // A positive id means the emulator accepted the client; ASSERT_GT returns from this helper on
    // failure, so the flags are never set with a bad id.
    const int32_t connection = oik.tmcConnect("oik", kOikClientTag);
    ASSERT_GT(connection, 0);
    // With a connection and the running flag set, an automatic import also sends the days to the
    // OIK.
    w.flags.gateway_connection = connection;
    w.flags.gateway_running = true;
  }

  std::string WriteXml(const std::string& root, const std::string& objects,
                       const std::string& name = "a.xml") {
    // Returns the full path of the written file, which is what the import and the log messages
    // use.
    return box.WriteFile(name, XmlSchedule(root, objects));
  }

  void Import(const std::string& path, bool automatic) {
    ImportXmlFile(w, &oik, path, automatic);
    // Every import, whether it succeeded, was refused or failed, must clear import_in_progress.
    EXPECT_FALSE(w.store.import_in_progress);
  }

  // The pane's texts without their time stamps.
  std::vector<std::string> Pane(JournalPane pane = JournalPane::kMemIn) {
    std::vector<std::string> out;
    for (const std::string& line : w.journal().PaneLines(pane)) {
      // Each pane line is assumed to hold the time stamp up to "] "; the text after it is kept.
      out.push_back(line.substr(line.find("] ") + 2));
    }
    return out;
  }
  std::string Log() { return box.ReadCp1251("trelvo.log"); }
  int LogCount(const std::string& text) {
    const std::string log = Log();
    int n = 0;
    // The search resumes one character after each hit, so overlapping hits also count, e.g. "aa"
    // in "aaa" counts 2.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  std::string DayPath(const char* date, ScheduleKind kind) {
    return DayFileName(w.options.day_dir, date, kind);
  }
  DaySchedule StoredDay(const char* date, ScheduleKind kind = kPbr) {
    DaySchedule day;
    // Cells come back as the stored text, so 1.5 reads as "1,5".
    ReadDayFile(DayPath(date, kind), day, ',');
    return day;
  }
};

// Arguments come as value, max, min and are stored in that order, so status[1] refers to the
// maximum and status[2] to the minimum. In the grid, column 2 holds the value, 3 the maximum and 1
// the minimum.
XmlPoint Point(const std::string& time, const std::string& value, const std::string& max,
               const std::string& min) {
  return {time, {value, max, min}};
}

// last_pbr_time guards automatic PBR imports: a file whose first shifted point is earlier than it
// is refused.
TEST_F(XmlImportTest, PbrOlderThanTheLastTakenIsRefusedWithNothingStored) {
  StartGateway();
  const std::string objects = XmlObject("A", {Point("2007-03-14T23:00:00+03:00", "1.5", "2", "1")});
  // The first point is 15.03 0:00 after the shift: taken when it is not older.
  w.flags.last_pbr_time = {2007, 3, 15, 0, 0, 0};
  // The point written as 14.03 23:00 becomes 15.03 0:00 after the shift, which equals
  // last_pbr_time, so it is taken into row 1 and the automatic import deletes the file.
  Import(WriteXml("PBR", objects, "same.xml"), true);
  EXPECT_EQ(StoredDay("15.03.2007").Cell(2, 1), "1,5");
  EXPECT_EQ(w.flags.last_pbr_time, (DateTime{2007, 3, 15, 0, 0, 0}));
  EXPECT_FALSE(FileExists(box.Path("same.xml")));

  // Now the same first point, 0:00, is one hour older than last_pbr_time.
  w.flags.last_pbr_time = {2007, 3, 15, 1, 0, 0};
  const std::string path =
      WriteXml("PBR", XmlObject("A", {Point("2007-03-14T23:00:00+03:00", "9", "9", "9")}));
  Import(path, true);
  EXPECT_EQ(Pane().back(),
            "Файл \"a.xml\" не может быть загружен из-за наличия более позднего ПБР");
  EXPECT_EQ(LogCount(" Файл " + path + " не загружен из-за наличия более позднего ПБР"), 1);
  // Both the stored file and the grid keep 1,5 from the first import, and last_pbr_time is not
  // moved back.
  EXPECT_EQ(StoredDay("15.03.2007").Cell(2, 1), "1,5");
  EXPECT_EQ(w.Day(kPbr).Cell(2, 1), "1,5");
  EXPECT_EQ(w.flags.last_pbr_time, (DateTime{2007, 3, 15, 1, 0, 0}));
  EXPECT_TRUE(FileExists(path));  // a refused file is not deleted
}

// A PPBR is taken only when its shifted first point falls on the day after the current one (16.03)
// and last_pbr_time is not already on that day.
TEST_F(XmlImportTest, PpbrMustBeForTomorrowAndNotAfterAPbrForThatDay) {
  struct Case {
    const char* written;  // first point as written; +1 h shift
    DateTime last_pbr;
    const char* pane;  // empty: taken
  };
  // Case one shifts to 17.03 1:00, the wrong day. Case two shifts to 16.03 1:00, where a PBR is
  // already recorded at 16.03 1:00. Case three's PBR is on 15.03, so it is taken.
  const Case cases[] = {
      {"2007-03-17T00:00:00", kZeroDateTime,
       "Данные по \"A\" не загружены. Дата графика ППБР не соответствует следующим суткам"},
      {"2007-03-16T00:00:00",
       {2007, 3, 16, 1, 0, 0},
       "Данные \"A\" не загружены. На указанную дату существует ПБР"},
      {"2007-03-16T00:00:00", {2007, 3, 15, 23, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    w.flags.last_pbr_time = c.last_pbr;
    const std::string path = WriteXml("PPBR", XmlObject("A", {Point(c.written, "5", "6", "4")}));
    Import(path, false);
    const bool taken = std::string(c.pane).empty();
    // The refused cases run first, so no 16.03 PPBR file exists until the third case writes it.
    EXPECT_EQ(FileExists(DayPath("16.03.2007", kPpbr)), taken) << c.written;
    if (!taken) {
      EXPECT_EQ(Pane().back(), c.pane);
    } else {
      // 16.03 0:00 written becomes 1:00, which is row 3.
      EXPECT_EQ(StoredDay("16.03.2007", kPpbr).Cell(2, 3), "5");
      EXPECT_EQ(Pane().back(), "График за 16.03.2007 загружен. Объект A");
    }
    EXPECT_EQ(w.flags.last_pbr_time, c.last_pbr);  // a PPBR never moves it
  }
  // The log texts differ from the pane texts in quoting and spacing, and each refusal is logged
  // exactly once.
  EXPECT_EQ(LogCount(" Данные по A не загружены . Дата графика ППБР не соответствует следующим "
                     "суткам"),
            1);
  EXPECT_EQ(LogCount(" Данные A не загружены. На указанную дату существует ПБР"), 1);
}

// A full day that the shift pushes past midnight is split across two day files. The first day is
// treated as complete: it is exported and linked to its last point in the OIK.
TEST_F(XmlImportTest, TimeShiftAcrossMidnightCompletesExportsAndSendsTheFirstDay) {
  StartGateway();
  const std::string path = WriteXml("PBR", XmlObject("A", XmlDay("2007-03-15", 100)));
  Import(path, true);

  // 00:00 … 23:30 written land in rows 3 … 48 of 15.03 and rows 1 … 2 of 16.03.
  const DaySchedule first = StoredDay("15.03.2007");
  // Row 1 of 15.03 (0:00) stays empty because the first shifted point is 1:00.
  EXPECT_EQ(first.Cell(2, 1), "");
  EXPECT_EQ(first.Cell(2, 3), "100,5");
  EXPECT_EQ(first.Cell(3, 3), "110");
  EXPECT_EQ(first.Cell(1, 3), "90");
  EXPECT_EQ(first.Cell(2, 48), "145,5");
  const DaySchedule second = StoredDay("16.03.2007");
  EXPECT_EQ(second.Cell(2, 1), "146,5");
  EXPECT_EQ(second.Cell(2, 2), "147,5");
  EXPECT_EQ(second.Cell(2, 3), "");
  // The shown date moves to the last day written.
  EXPECT_EQ(w.DateControl(kPbr), "16.03.2007");
  // last_pbr_time takes the first shifted point, 15.03 1:00.
  EXPECT_EQ(w.flags.last_pbr_time, (DateTime{2007, 3, 15, 1, 0, 0}));

  // The pane and the log differ in which object name is quoted, and the log entry for 15.03 ends
  // the line right after the name.
  const std::vector<std::string> expected = {
      "График за 15.03.2007 загружен. Объект \"A\"",
      "График за 16.03.2007 загружен. Объект A",
      "Файл \"" + path + "\" удален",
  };
  EXPECT_EQ(Pane(), expected);
  EXPECT_EQ(LogCount(" Загружен график за 15.03.2007. Объект A\r\n"), 1);
  EXPECT_EQ(LogCount(" Загружен график за 16.03.2007. Объект \"A\""), 1);
  EXPECT_EQ(LogCount("  Файл \"a.xml\" удален"), 1);

  // The completed day is exported; the last day is not (it may still grow).
  DaySchedule exported;
  // The -7 in the export name matches A's layout number 7 in kEntries.
  ReadDayFile(w.options.day_dir + "pbrlast-7.txt", exported, ',');
  EXPECT_EQ(exported.Cell(2, 3), "100,5");
  EXPECT_NE(box.ReadFile("Data/pbrlast-7.txt").find("15.03.2007\r\n"), std::string::npos);
  EXPECT_FALSE(FileExists(w.options.day_dir + "pbrpred-7.txt"));

  // Both days went to the OIK; only the first one linked to the last point (three series).
  EXPECT_EQ(Pane(JournalPane::kMemOut).size(), 2u);
  // One line per series: value, maximum and minimum.
  EXPECT_EQ(LogCount(" Соединение с последней точкой"), 3);
  const TitAddress value{2, 1, 1};
  // OIK times are minutes: ToSeconds()/60 of the row's time. The first day is in the stored
  // values, while 16.03 0:30 (row 2, 147.5) is only in the forecast.
  EXPECT_EQ(oik.Store().Read(value, DateTime{2007, 3, 15, 1, 0, 0}.ToSeconds() / 60).stored,
            100.5f);
  EXPECT_EQ(oik.Store().Read(value, DateTime{2007, 3, 16, 0, 30, 0}.ToSeconds() / 60).forecast,
            147.5f);
}

// An invalid value repeats the last valid one of the same column, and that memory carries over
// from one object to the next in the same file.
TEST_F(XmlImportTest, InvalidValuesRepeatTheLastValidOneAcrossPointsAndObjects) {
  SetTable(2);
  XmlPoint a1 = Point("2007-03-15T00:00:00", "1.5", "2.5", "0.5");
  // A non-default status ("1", "2" or "x" here) marks that column of the point invalid.
  a1.status[1] = "1";  // no maximum yet: stays empty
  XmlPoint a2 = Point("2007-03-15T00:30:00", "3", "4", "2");
  XmlPoint a3 = Point("2007-03-15T09:15:00", "5", "6", "");  // 10:15: the row of 10:00
  a3.status[1] = "2";
  XmlPoint b1 = Point("2007-03-15T00:00:00", "", "7", "8");  // value text empty
  b1.status[1] = "x";
  b1.status[2] = "1";
  // Set directly so the test does not rely on the ini value.
  w.import_settings.time_shift = 1;
  const std::string path = WriteXml("PBR", XmlObject("A", {a1, a2, a3}) + XmlObject("B", {b1}));
  Import(path, false);

  // A's day was saved before B's points replaced it in the grid.
  const DaySchedule b = StoredDay("15.03.2007");
  // b1 is at row 3. Its empty value takes A's last value 5 (a3). Its invalid maximum takes a2's 4,
  // because a3's maximum was invalid. Its invalid minimum takes a2's 2, because a3's minimum text
  // was empty.
  EXPECT_EQ(b.Cell(2, 3), "5");  // A's last value
  EXPECT_EQ(b.Cell(3, 3), "4");  // A's last valid maximum
  EXPECT_EQ(b.Cell(1, 3), "2");  // A's last minimum: an empty text is not valid
  EXPECT_EQ(b.Cell(2, 21), "");  // the grid was cleared for B
  EXPECT_EQ(Pane().size(), 2u);
  EXPECT_TRUE(FileExists(path));  // a manual import deletes nothing
}

// Within one object, each point fills the single row of its shifted time; rows between points stay
// empty.
TEST_F(XmlImportTest, PointsOfOneObjectGoIntoTheirRowsWithCarryOver) {
  XmlPoint p1 = Point("2007-03-15T00:00:00", "1.5", "2.5", "0.5");
  p1.status[1] = "1";
  XmlPoint p2 = Point("2007-03-15T00:30:00", "3", "4", "2");
  XmlPoint p3 = Point("2007-03-15T09:15:00", "5", "6", "1");
  p3.status[1] = "2";
  Import(WriteXml("PBR", XmlObject("A", {p1, p2, p3})), false);
  const DaySchedule day = StoredDay("15.03.2007");
  // p1 0:00 becomes row 3 and p2 0:30 becomes row 4. p3 at 9:15 becomes 10:15, which is floored to
  // the 10:00 row, 21.
  EXPECT_EQ(day.Cell(2, 3), "1,5");
  EXPECT_EQ(day.Cell(3, 3), "");  // no valid maximum before it
  EXPECT_EQ(day.Cell(1, 3), "0,5");
  EXPECT_EQ(day.Cell(3, 4), "4");
  EXPECT_EQ(day.Cell(2, 21), "5");  // 10:15 goes into the row of 10:00
  // p3's maximum is invalid, so row 21 repeats p2's 4.
  EXPECT_EQ(day.Cell(3, 21), "4");
  EXPECT_EQ(day.Cell(2, 22), "");
  // The import saved what it wrote, so nothing is left for Save.
  EXPECT_FALSE(w.save_enabled());
}

// Row 49 holds the end-of-day value, taken from the element that follows the 23:30 point, whatever
// that element is named.
TEST_F(XmlImportTest, PointAfterHalfPastElevenGivesTheEndOfDayValue) {
  // 22:30 shifts to 23:30, the last half-hour row, 48.
  std::string points = testing::XmlPointText(Point("2007-03-15T22:30:00", "1", "2", "3"));
  // The sub-item after 23:30 is read whatever its name; an invalid value keeps the current one.
  XmlPoint end = Point("", "4", "5", "6");
  end.status[1] = "1";
  std::string end_text = testing::XmlPointText(end);
  // 15 is the length of <Time Value=""> and 7 that of </Time>, so the time element is renamed End
  // with its contents kept.
  end_text.replace(end_text.find("<Time Value=\"\">"), 15, "<End>");
  end_text.replace(end_text.find("</Time>"), 7, "</End>");
  const std::string xml =
      "  <GOU>\r\n<Name>A</Name>\r\n<Points>\r\n" + points + end_text + "</Points>\r\n</GOU>\r\n";
  Import(WriteXml("PBR", xml), false);
  const DaySchedule& day = w.Day(kPbr);
  EXPECT_EQ(day.Cell(2, 48), "1");
  EXPECT_EQ(day.Cell(2, 49), "4");
  // The invalid maximum keeps the current 2 from the 23:30 point, while value 4 and minimum 6 are
  // taken as written.
  EXPECT_EQ(day.Cell(3, 49), "2");
  EXPECT_EQ(day.Cell(1, 49), "6");
}

// Objects are matched by name in table order: every top-level occurrence, and objects nested
// inside another object, are imported. An object placed under another element is not found.
TEST_F(XmlImportTest, FindsDuplicateAndNestedObjectsButNotOnesUnderOtherElements) {
  SetTable(3);
  const std::string nested = XmlObject("B", {Point("2007-03-15T01:00:00", "20", "21", "19")});
  const std::string objects =
      XmlObject("A", {Point("2007-03-15T00:00:00", "1", "2", "0")}, nested) +
      XmlObject("A", {Point("2007-03-15T00:00:00", "3", "4", "2")}) + "  <Other>\r\n" +
      XmlObject("C", {Point("2007-03-15T00:00:00", "9", "9", "9")}) + "  </Other>\r\n";
  Import(WriteXml("PBR", objects), false);
  const std::vector<std::string> expected = {
      "График за 15.03.2007 загружен. Объект A",
      "График за 15.03.2007 загружен. Объект A",
      "График за 15.03.2007 загружен. Объект B",
      "Данные по \"C\" не найдены",
  };
  // Both A entries are imported before B, and C is reported as not found.
  EXPECT_EQ(Pane(), expected);
  EXPECT_EQ(LogCount(" Данные по C не найдены"), 1);
  // B's 1:00 point shifts to 2:00, row 5.
  EXPECT_EQ(StoredDay("15.03.2007").Cell(2, 5), "20");
}

// An automatic import reports every table entry with no object in the file, and only then deletes
// the file.
TEST_F(XmlImportTest, EntriesNotInTheFileAreReportedAndTheFileDeletedAfterTheLastEntry) {
  StartGateway();
  SetTable(3);
  const std::string path =
      WriteXml("PBR", XmlObject("A", {Point("2007-03-15T00:00:00", "1", "2", "0")}));
  Import(path, true);
  const std::vector<std::string> expected = {
      "График за 15.03.2007 загружен. Объект A",
      "Данные по \"B\" не найдены",
      "Данные по \"C\" не найдены",
      "Файл \"" + path + "\" удален",
  };
  EXPECT_EQ(Pane(), expected);
  EXPECT_FALSE(FileExists(path));
}

// When the OIK transfer fails, the day is still stored but the file is kept with a message that
// says why.
TEST_F(XmlImportTest, AFileWhoseTransferEndedWithErrorsIsKeptAndSaysSo) {
  SetTable(1);
  const std::string objects = XmlObject("A", XmlDay("2007-03-15", 1));
  const std::string kept = "Файл \"a.xml\" не удален: передача в ОИК выполнена с ошибками";
  struct Case {
    const char* what;
    std::function<void()> fault;
  };
  // A second store handle keeps its batch open across the import, holding the store for another
  // writer; it is committed and dropped after the import.
  std::unique_ptr<OikStore> other;
  // Case order matters: the refusal set by the last case stays in the emulator, and each iteration
  // reconnects because the second case drops the connection.
  const Case cases[] = {
      {"store locked by another program",
       [&] {
         other = std::make_unique<OikStore>(paths.oik_store);
         other->BeginBatch();
         other->PutStored(ParseTitAddress("9:9:9"), 0, 1.0f);
       }},
      {"no connection", [&] { w.flags.gateway_connection.reset(); }},
      // Last: the emulator goes on refusing.
      {"values refused by the OIK", [&] { oik.RefusePutsTo(ParseTitAddress("2:1:1"), 1234); }},
  };
  for (const Case& c : cases) {
    StartGateway();
    w.journal().ClearPane(JournalPane::kMemIn);
    const std::string path = WriteXml("PBR", objects);
    c.fault();
    Import(path, true);
    if (other) other->CommitBatch();
    other.reset();
    EXPECT_TRUE(FileExists(path)) << c.what;
    ASSERT_FALSE(Pane().empty()) << c.what;
    EXPECT_EQ(Pane().back(), kept) << c.what;
    EXPECT_EQ(LogCount("  " + kept), 1) << c.what;
    EXPECT_TRUE(FileExists(DayPath("15.03.2007", kPbr))) << c.what;  // the day itself is stored
    // The file and the log are removed so the next case's LogCount sees only its own line.
    fs::remove(path);
    fs::remove(box.Path("trelvo.log"));
  }
}

// A table count of 0 or -1 means no entries, so the import returns before reading the file. The
// target stays PBR, and nothing is logged, stored or deleted.
TEST_F(XmlImportTest, EmptyTableImportsNothingAndKeepsTheFile) {
  StartGateway();
  for (const char* count : {"0", "-1"}) {
    w.settings().WriteText("TableAddr", "Count", count);
    const std::string path =
        WriteXml("PBR", XmlObject("A", {Point("2007-03-15T00:00:00", "1", "2", "0")}));
    Import(path, true);
    EXPECT_TRUE(Pane().empty()) << count;
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists(DayPath("15.03.2007", kPbr)));
    EXPECT_EQ(w.store.import_target, kPbr);
  }
  // Nothing in the file is looked at, not even a broken object.
  const std::string broken = WriteXml("PBR", "<GOU/>\r\n", "b.xml");
  Import(broken, true);
  EXPECT_TRUE(Pane().empty());
}

// BitBtn7Click is the manual import path: it asks op for a file and imports without sending,
// exporting or deleting.
TEST_F(XmlImportTest, ManualImportStoresDaysButNeitherSendsExportsNorDeletes) {
  StartGateway();
  const std::string path = WriteXml("PBR", XmlObject("A", XmlDay("2007-03-15", 100)));
  op.ChooseFile(path);
  BitBtn7Click(w);
  EXPECT_EQ(StoredDay("15.03.2007").Cell(2, 3), "100,5");
  EXPECT_EQ(StoredDay("16.03.2007").Cell(2, 1), "146,5");
  EXPECT_EQ(oik.puts_made(), 0);
  EXPECT_TRUE(Pane(JournalPane::kMemOut).empty());
  EXPECT_FALSE(FileExists(w.options.day_dir + "pbrlast-7.txt"));
  EXPECT_TRUE(FileExists(path));

  // With no file chosen nothing happens, so the pane keeps the two lines from the first import.
  op.ChooseFile(std::nullopt);  // a cancelled dialog does nothing
  BitBtn7Click(w);
  EXPECT_EQ(Pane().size(), 2u);
}

// Import saves only the days it writes. An unsaved edit made elsewhere keeps Save enabled so that
// closing still asks about it.
TEST_F(XmlImportTest, ChangesUnsavedBeforeTheImportKeepSaveLit) {
  const std::string path = WriteXml("PBR", XmlObject("A", XmlDay("2007-03-15", 100)));
  Import(path, false);
  EXPECT_FALSE(w.save_enabled());  // the import saved what it wrote
  w.Day(kPpbr).Cell(2, 3) = "5";   // the operator's edit of the other kind, not saved
  w.SetSaveEnabled(true);
  Import(path, false);
  EXPECT_TRUE(w.save_enabled());  // so the close will still ask about it
}

// A root other than PBR or PPBR is not a schedule. The manual import shows an error box with only
// OK; the automatic one writes a pane line and asks nothing.
TEST_F(XmlImportTest, FileThatIsNoScheduleIsReportedAndKept) {
  const std::string path = box.WriteFile("n.xml", "<Other><GOU/></Other>");
  op.Answer(DialogButton::kOk);
  Import(path, false);
  ASSERT_EQ(op.questions.size(), 1u);
  EXPECT_EQ(op.questions[0].text, "Файл не содержит данных ПБР(ППБР)");
  EXPECT_EQ(op.questions[0].type, DialogType::kError);
  EXPECT_EQ(op.questions[0].buttons, DialogButtons::kOk);

  Import(path, true);
  EXPECT_EQ(Pane(), std::vector<std::string>{"Файл n.xml не содержит данных ПБР(ППБР)"});
  EXPECT_EQ(op.questions.size(), 1u);
  EXPECT_TRUE(FileExists(path));
  // The import target is cleared when the file turns out to hold no schedule.
  EXPECT_FALSE(w.store.import_target.has_value());
}

// A structural error anywhere ends the import with one pane line and one log line giving the
// reason, and the file is kept.
TEST_F(XmlImportTest, FailureStopsTheImportWithOneLineAndKeepsTheFile) {
  struct Case {
    const char* what;
    std::string objects;
    const char* reason;
  };
  const std::string good = XmlObject("A", {Point("2007-03-15T00:00:00", "1", "2", "0")});
  // Each case puts a good A before a broken B, so A is already imported when B fails.
  const Case cases[] = {
      {"object without points", "<GOU><Name>B</Name></GOU>", "у объекта \"B\" нет списка точек"},
      {"object without sub-items", "<GOU/>", "элемент GOU без вложенных элементов"},
      {"point time", XmlObject("B", {Point("15.03.2007 10:00", "1", "2", "0")}),
       "время точки \"15.03.2007 10:00\" не является допустимой датой"},
      {"point without values",
       "<GOU><Name>B</Name><P><Time Value=\"2007-03-15T00:00:00\"/></P></GOU>",
       "у точки Time нет трёх значений"},
      {"value without attribute",
       "<GOU><Name>B</Name><P><Time Value=\"2007-03-15T00:00:00\"><V><a>1</a><b>2</b><c>3</c>"
       "</V></Time></P></GOU>",
       "у элемента a нет атрибута"},
  };
  StartGateway();
  SetTable(2);
  for (const Case& c : cases) {
    w.journal().ClearPane(JournalPane::kMemIn);
    const std::string path = WriteXml("PBR", good + c.objects);
    Import(path, true);
    ASSERT_FALSE(Pane().empty()) << c.what;
    EXPECT_EQ(Pane().back(), std::string("Файл \"a.xml\" не загружен: ") + c.reason) << c.what;
    EXPECT_EQ(LogCount(" Файл " + path + " не загружен: " + c.reason), 1) << c.what;
    // The file stays even though its first entry was imported.
    EXPECT_TRUE(FileExists(path)) << c.what;
  }
}

TEST_F(XmlImportTest, UnreadableFilesAndUnwritableDaysStopTheImport) {
  StartGateway();
  const std::string missing = box.Path("gone.xml");
  Import(missing, true);
  ASSERT_EQ(Pane().size(), 1u);
  // rfind(text, 0) == 0 tests that the line starts with text; the message goes on after that
  // prefix.
  EXPECT_EQ(Pane()[0].rfind("Файл \"gone.xml\" не загружен: Не удалось открыть файл", 0), 0u);

  const std::string cut = box.WriteFile("cut.xml", "<PBR><GOU><Name>A</Name><P><Time Val");
  Import(cut, true);
  EXPECT_EQ(Pane().back(), "Файл \"cut.xml\" не загружен: Тег не закрыт до конца файла (строка 1)");

  // A day directory that cannot take the day file.
  w.options.day_dir = box.Path("no-such-dir/");
  const std::string path = WriteXml("PBR", XmlObject("A", XmlDay("2007-03-15", 1)));
  Import(path, true);
  EXPECT_NE(Pane().back().find("не загружен: Не удалось записать файл"), std::string::npos);
  EXPECT_TRUE(FileExists(path));

  // The manual import shows the failure in an error box as well.
  Import(missing, false);
  ASSERT_EQ(op.errors.size(), 1u);
  EXPECT_EQ(op.errors[0].rfind("Файл gone.xml не загружен: ", 0), 0u);
}

// A truncated file is rejected as a whole before anything is stored or sent, even though A's
// object is complete.
TEST_F(XmlImportTest, FileCutShortIsRefusedKeptAndNothingOfItIsSent) {
  StartGateway();
  SetTable(2);
  const std::string whole = XmlSchedule(
      "PBR", XmlObject("A", XmlDay("2007-03-15", 1)) + XmlObject("B", XmlDay("2007-03-15", 100)));
  // Cut between two tags inside the second object, as an interrupted copy leaves it.
  const std::string cut = whole.substr(0, whole.find("<Time", whole.find("<Name>B")));
  const std::string path = box.WriteFile("cut.xml", cut);
  Import(path, true);
  ASSERT_EQ(Pane().size(), 1u);
  EXPECT_EQ(Pane()[0].rfind("Файл \"cut.xml\" не загружен: Файл оборван: корневой элемент PBR", 0),
            0u);
  EXPECT_EQ(LogCount(" Файл " + path + " не загружен: Файл оборван"), 1);
  EXPECT_TRUE(FileExists(path));
  EXPECT_FALSE(FileExists(DayPath("15.03.2007", kPbr)));
  EXPECT_TRUE(Pane(JournalPane::kMemOut).empty());
  // The refused file does not move last_pbr_time.
  EXPECT_EQ(w.flags.last_pbr_time, kZeroDateTime);
}

// XML comments hide what they contain: a commented point does not reach the grid, and a commented
// object counts as missing.
TEST_F(XmlImportTest, CommentedOutPointsAndObjectsAreLeftOut) {
  StartGateway();
  SetTable(2);
  std::vector<XmlPoint> day = XmlDay("2007-03-15", 1);
  std::string points;
  for (size_t i = 0; i < day.size(); ++i) {
    const std::string point = testing::XmlPointText(day[i]);
    // The second point is commented out and written again corrected below it.
    points += i == 1 ? "<!-- corrected below: " + point + " -->\r\n" + point : point;
  }
  const std::string object_a = "  <GOU>\r\n    <Name>A</Name>\r\n    <Points>\r\n" + points +
                               "    </Points>\r\n  </GOU>\r\n";
  const std::string object_b = XmlObject("B", XmlDay("2007-03-15", 100));
  const std::string path = WriteXml("PBR", object_a + "<!--\r\n" + object_b + "-->\r\n");
  Import(path, true);
  const DaySchedule stored = StoredDay("15.03.2007");
  // 0:00 … 22:30 as written land in rows 3 … 48 after the one-hour shift.
  for (int row = 3; row <= 48; ++row)
    EXPECT_EQ(stored.Cell(2, row), std::to_string(row - 2) + ",5");
  const std::vector<std::string> pane = Pane();
  EXPECT_NE(std::find(pane.begin(), pane.end(), "Данные по \"B\" не найдены"), pane.end());
  // The automatic import still deletes the file after reporting B missing.
  EXPECT_FALSE(FileExists(path));
}

// When an object fails part way, the grid shows the stored day again, so a later save cannot write
// the partly filled object.
TEST_F(XmlImportTest, StopInsideAnObjectLeavesTheStoredDayAsItWas) {
  DaySchedule stored;
  stored.Cell(2, 3) = "7";
  WriteDayFile(DayPath("15.03.2007", kPbr), stored, "15.03.2007");
  const std::string path = WriteXml(
      "PBR",
      XmlObject("A", {Point("2007-03-15T00:00:00", "1", "2", "0"),
                      Point("2007-03-15T00:30:00", "3", "4", "2"), Point("bad", "5", "6", "4")}));
  Import(path, true);
  EXPECT_NE(Pane().back().find("не загружен: время точки \"bad\""), std::string::npos);
  // A later save of the day shown writes what the file held, not half an object.
  EXPECT_EQ(w.Day(kPbr).Cell(2, 3), "7");
  // The good points at rows 3 and 4 left no trace in the grid.
  EXPECT_EQ(w.Day(kPbr).Cell(2, 4), "");
  SaveDay(w, kPbr);
  EXPECT_EQ(StoredDay("15.03.2007").Cell(2, 3), "7");
  EXPECT_TRUE(FileExists(path));
}

// A failure at the first point, after the grid was cleared for it, also restores the stored day
// and leaves last_pbr_time unchanged.
TEST_F(XmlImportTest, StopAtTheFirstPointKeepsTheStoredDayAndTheLatestPbrTime) {
  DaySchedule stored;
  stored.Cell(2, 3) = "7";
  WriteDayFile(DayPath("15.03.2007", kPbr), stored, "15.03.2007");
  w.flags.last_pbr_time = {2007, 3, 14, 0, 0, 0};
  // The first point is for the day shown (which is cleared for it) but has no values.
  const std::string path =
      WriteXml("PBR",
               "<GOU><Name>A</Name><Points><Time Value=\"2007-03-15T00:00:00\"></Time>"
               "</Points></GOU>\r\n");
  Import(path, true);
  EXPECT_EQ(w.Day(kPbr).Cell(2, 3), "7");
  SaveDay(w, kPbr);
  EXPECT_EQ(StoredDay("15.03.2007").Cell(2, 3), "7");
  EXPECT_EQ(w.flags.last_pbr_time, (DateTime{2007, 3, 14, 0, 0, 0}));  // nothing was taken
  EXPECT_TRUE(FileExists(path));
}

// With auto-save off and an edited day, switching to 16.03 asks whether to save. Cancel stops the
// import before the grid is cleared or the date changed.
TEST_F(XmlImportTest, CancelledSaveQuestionStopsBeforeWritingIntoTheWrongDay) {
  w.options.auto_save = false;
  w.store.day_edited = true;
  w.SetSaveEnabled(true);
  w.Day(kPbr).Cell(2, 1) = "77";
  op.Answer(DialogButton::kCancel);
  Import(WriteXml("PBR", XmlObject("A", {Point("2007-03-16T00:00:00", "1", "2", "0")})), false);
  EXPECT_EQ(w.Day(kPbr).Cell(2, 1), "77");
  EXPECT_EQ(w.DateControl(kPbr), "15.03.2007");
  EXPECT_FALSE(FileExists(DayPath("16.03.2007", kPbr)));
  EXPECT_NE(Pane().back().find("отменена"), std::string::npos);
}

// The points are sent as forecast curves. The dump for 16.03 lists one line per minute from 0:00
// to 1:00 (61 lines), interpolated linearly between half-hour points.
TEST_F(XmlImportTest, AutomaticImportPutsTheCurveOfAllThreeAddressesIntoTheOik) {
  StartGateway();
  SetTable(1);
  // 16.03 (after the shift) 0:00 … 1:00, three points of value, maximum and minimum.
  const std::string objects = XmlObject("A", {Point("2007-03-15T23:00:00", "10", "20", "5"),
                                              Point("2007-03-15T23:30:00", "13", "23", "8"),
                                              Point("2007-03-16T00:00:00", "16", "26", "11")});
  Import(WriteXml("PBR", objects), true);
  // Puts are committed and the connection closed so that the separate tool process sees them.
  ASSERT_TRUE(oik.CommitPuts(*w.flags.gateway_connection));
  oik.tmcDisconnect(*w.flags.gateway_connection);

  struct Expected {
    const char* address;
    const char* at_0_00;
    const char* at_0_10;
    const char* at_1_00;
  };
  // Per kEntries, 2:1:2 is the minimum and 2:1:3 the maximum, so they carry the third and second
  // Point arguments. At 0:10 the value is 10 + (13 − 10) × 10 / 30 = 11.
  for (const Expected& e : {Expected{"2:1:1", "10", "11", "16"}, Expected{"2:1:2", "5", "6", "11"},
                            Expected{"2:1:3", "20", "21", "26"}}) {
    std::ostringstream out, err;
    ASSERT_EQ(RunOikTool(paths.executable,
                         {"--ini", paths.settings, "dump", e.address, "16.03.2007"}, out, err),
              0)
        << err.str();
    const std::string dump = out.str();
    SCOPED_TRACE(dump);
    // Points every half hour joined minute by minute, nothing after the last point.
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 61);
    for (auto [time, value] : {std::pair{"0:00", e.at_0_00}, std::pair{"0:10", e.at_0_10},
                               std::pair{"1:00", e.at_1_00}}) {
      const std::string line = std::string("16.03.2007 ") + time + "\t" + value + "\tпрогноз";
      EXPECT_NE(dump.find(line), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace trelvo
