#include "import/spreadsheet/spreadsheet_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/platform/codepage.h"
#include "core/startup_shutdown.h"
#include "oik/oik_emulator.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using testing::WorkstationFixture;

// The gateway running over the emulator, an import time shift of 1 h and
// deleting imported files on; each test gives the [Excel] keys.
struct SpreadsheetImportTest : ::testing::Test, WorkstationFixture {
  Workstation& w = *ws;
  OikEmulator oik{paths.oik_store, clock};

  void Configure(const std::string& excel_keys) {
    box.WriteCp1251("trelvo.ini",
                    "[Import]\nTimeShift=1\nFileDel=-1\n[Excel]\nCheck=1\n" + excel_keys);
    StartUp(w);
    const int32_t connection = oik.tmcConnect("oik", kOikClientTag);
    ASSERT_GT(connection, 0);
    w.flags.gateway_connection = connection;
    w.flags.gateway_running = true;
  }

  // A fixture copied into the sandbox under the given name.
  std::string Copy(const std::string& fixture, const std::string& name) {
    const std::string path = box.Path(name);
    fs::copy_file(std::string(TRELVO_SOURCE_DIR) + "/tests/fixtures/spreadsheet/" + fixture, path);
    return path;
  }

  void Import(const std::string& path) {
    ImportSpreadsheetFile(w, oik, path, path.substr(path.rfind('.')));
  }

  std::vector<std::string> Pane(JournalPane pane = JournalPane::kMemOut) {
    std::vector<std::string> out;
    for (const std::string& line : w.journal().PaneLines(pane))
      out.push_back(line.substr(line.find("] ") + 2));
    return out;
  }
  bool PaneHas(const std::string& text) {
    for (const std::string& line : Pane())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // What the store holds for an address: minute of 15.03.2007 h:mm (shift
  // included) -> the value, stored or forecast.
  std::map<int64_t, float> Values(const std::string& address) {
    std::map<int64_t, float> out;
    const int64_t first = DateTime{2007, 3, 15, 0, 0, 0}.ToSeconds() / 60;
    for (const auto& v : oik.Store().ReadRange(ParseTitAddress(address), first, first + 3 * 1440)) {
      if (v.stored) out[v.minute - first] = *v.stored;
      if (v.forecast) out[v.minute - first] = *v.forecast;
    }
    return out;
  }
};

// The series of row 5 of both workbooks: 48 half-hour values 100, 100,5 … put
// at 00:00 … 23:30 plus the 1 h shift; the file is deleted.
TEST_F(SpreadsheetImportTest, HalfHourSeriesFromTheNamedDay) {
  Configure("");
  for (const std::string fixture : {"plan150307.xlsx", "plan150307.xls"}) {
    SCOPED_TRACE(fixture);
    const std::string address = fixture.ends_with(".xls") ? "1:2:4" : "1:2:3";
    box.WriteCp1251("trelvo.ini",
                    "[Import]\nFileDel=-1\n[Excel]\nCheck=1\nB5=" + address + ";30\n");
    w.journal().ClearPane(JournalPane::kMemOut);
    const std::string path = Copy(fixture, fixture);
    Import(path);
    const auto values = Values(address);
    ASSERT_EQ(values.size(), 48u);
    for (int i = 0; i < 48; ++i) EXPECT_FLOAT_EQ(values.at(60 + 30 * i), 100 + i * 0.5f) << i;
    const auto pane = Pane();
    ASSERT_GE(pane.size(), 2u);
    EXPECT_EQ(pane[0], "Файл содержит данные на 15.03.2007");
    EXPECT_EQ(pane[pane.size() - 2],
              "График \"Блок 1\" загружен по адресу " + address + " (шаг 30 мин)");
    EXPECT_EQ(pane.back(), "Данные за 15.03.2007 загружены");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Pane(JournalPane::kMemIn).back(), "Файл \"" + path + "\" удален");
  }
}

TEST_F(SpreadsheetImportTest, StepsCountTheValues) {
  // Step 10 reads 145 cells with 24:00; no step means 60 (24 cells); lower-case keys name the same
  // cell.
  Configure("b6=1:2:6;10\nB7=1:2:7\nb9=1:2:9;60\n");
  Import(Copy("plan150307.xlsx", "plan150307.xlsx"));
  const auto ten = Values("1:2:6");
  ASSERT_EQ(ten.size(), 145u);
  EXPECT_FLOAT_EQ(ten.at(60 + 1440), 144);  // 24:00 of the day, shifted
  EXPECT_EQ(Values("1:2:7").size(), 24u);
  EXPECT_FLOAT_EQ(Values("1:2:7").at(60 + 23 * 60), 1023);
  // A value shown with fewer decimals than stored is sent as shown: 7,875 as "7,88", 1,25 as "1".
  EXPECT_FLOAT_EQ(Values("1:2:9").at(60), 7.88f);
  EXPECT_FLOAT_EQ(Values("1:2:9").at(120), 1.0f);
  EXPECT_TRUE(PaneHas("График \"Блок 2\" загружен по адресу 1:2:6 (шаг 10 мин)"));
  EXPECT_TRUE(PaneHas("График \"Блок 3\" загружен по адресу 1:2:7 (шаг 60 мин)"));
}

TEST_F(SpreadsheetImportTest, ValueErrorsKeepTheFileAndLeaveOutTheLaterReports) {
  // "Check" and longer keys are passed over; AB5 is no cell, so no series gets
  // its report; row 8 has an empty cell, row 10 a text; every other value is sent.
  Configure("Comment=x\nAB5=1:1:1;30\nB7=1:2:7\nB8=1:2:8;30\nB10=1:2:10;30\nB5=1:2:3;30\n");
  const std::string path = Copy("plan150307.xlsx", "plan150307.xlsx");
  Import(path);
  EXPECT_EQ(Pane(), (std::vector<std::string>{
                        "Файл содержит данные на 15.03.2007",
                        "Загрузка данных из Excel в ОИК…",
                        "ОШИБКА: Некорректно задана ячейка \"AB5\"",
                        "ОШИБКА: Пустая ячейка 8:7",
                        "ОШИБКА: Ячейка 10:4 не содержит числа: \"н/д\"",
                    }));
  EXPECT_EQ(Values("1:2:8").size(), 47u);
  EXPECT_EQ(Values("1:2:10").size(), 47u);
  EXPECT_EQ(Values("1:2:3").size(), 48u);
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(SpreadsheetImportTest, CsvDateFromTheDateCell) {
  Configure("Date=A1\nA2=1:2:3\n");
  std::string csv = "15.03.2007;\r\nБлок";
  for (int i = 0; i < 24; ++i) csv += ";" + std::to_string(i) + ",5";
  const std::string path = box.WriteFile("day.csv", Utf8ToCp1251(csv + "\r\n"));
  Import(path);
  ASSERT_EQ(Values("1:2:3").size(), 24u);
  EXPECT_FLOAT_EQ(Values("1:2:3").at(60 + 60), 1.5f);
  EXPECT_EQ(Pane().back(), "Данные за 15.03.2007 загружены");
  EXPECT_FALSE(fs::exists(path));
}

// The cases that end the import with one line naming the file (or the
// date lines of their own); nothing is sent and the file stays.
TEST_F(SpreadsheetImportTest, StopsCleanly) {
  struct Case {
    const char* name;
    const char* keys;
    std::string bytes;  // "" for the workbook fixture
    const char* line;
  } cases[] = {
      {"plan.xls", "B5=1:2:3;30\n", "", "Некорректное имя файла \"plan\""},
      {"plan310207.xlsx", "B5=1:2:3;30\n", "", "Некорректное имя файла \"310207\""},
      {"plan150307.xlsx", "B5=1:2:3;30\n", "PK\x03\x04 damaged",
       "Файл \"plan150307.xlsx\" не загружен: "},
      {"plan150307.xls", "B5=1:2:3;30\n", "not a workbook",
       "Файл \"plan150307.xls\" не загружен: "},
      {"plan150307.xlsx", "B5=1:2;30\n", "",
       "Файл \"plan150307.xlsx\" не загружен: неверный адрес ТИТ у ячейки \"B5\""},
      {"plan150307.xlsx", "B5=1:2:3;0\n", "",
       "Файл \"plan150307.xlsx\" не загружен: шаг \"0\" у ячейки \"B5\""},
      {"plan150307.xlsx", "B5=1:2:3;1441\n", "", "шаг \"1441\""},
      {"d.csv", "Date=A1\nA2=1:2:3\n", "Дата:5.03.2007\r\nБлок;1\r\n",
       "Не удалось прочитать дату "},
      {"d.csv", "Date=1A\nA2=1:2:3\n", "15.03.2007\r\nБлок;1\r\n", "Не удалось прочитать дату "},
      {"d.csv", "Date=A1\nA2=1:2:3\n", "31.02.2007\r\nБлок;1\r\n", "Не удалось прочитать дату "},
      {"d.csv", "A2=1:2:3\nDate=A1\n", "15.03.2007\r\nБлок;1\r\n",
       "Файл \"d.csv\" не загружен: дата файла не задана до ячейки \"A2\""},
      {"d.csv", "", "15.03.2007\r\n", "Файл \"d.csv\" не загружен: не задана ячейка даты"},
  };
  Configure("");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.keys);
    box.WriteCp1251("trelvo.ini", std::string("[Import]\nFileDel=-1\n[Excel]\nCheck=1\n") + c.keys);
    w.journal().ClearPane(JournalPane::kMemOut);
    const std::string path = c.bytes.empty() ? Copy("plan150307.xlsx", c.name)
                                             : box.WriteFile(c.name, Utf8ToCp1251(c.bytes));
    Import(path);
    EXPECT_NE(Pane().back().find(c.line), std::string::npos) << Pane().back();
    EXPECT_TRUE(Values("1:2:3").empty());
    EXPECT_FALSE(PaneHas("загружены"));
    EXPECT_TRUE(fs::exists(path));
    fs::remove(path);
  }
}

}  // namespace
}  // namespace trelvo
