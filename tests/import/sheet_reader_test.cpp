#include "import/spreadsheet/sheet_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "import/spreadsheet/number_format.h"

namespace trelvo {
namespace {

std::string Fixture(const std::string& name) {
  return std::string(TRELVO_SOURCE_DIR) + "/tests/fixtures/spreadsheet/" + name;
}

// The rows of a ";" separated export, with "" quoting.
std::vector<std::vector<std::string>> ParseExport(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        rows.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        rows.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else if (c != '\r') {
      rows.back().back() += c;
    }
  }
  if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return rows;
}

// Every cell of every fixture shows what LibreOffice showed in a Russian
// locale (its "as shown" export, committed beside the fixture), and no cell
// outside the export holds anything.
TEST(SheetReaderTest, EveryCellAsLibreOfficeShowsIt) {
  for (const char* name : {"formats.xlsx", "inline_1904.xlsx", "plan150307.xlsx"}) {
    SCOPED_TRACE(name);
    const std::string path = Fixture(name);
    const std::string extension = path.substr(path.rfind('.'));
    const SheetRead sheet = ReadSpreadsheetFile(path, extension, ',');
    ASSERT_TRUE(sheet.ok()) << sheet.error;
    const auto rows = ParseExport(ReadFileBytes(path + ".csv"));
    size_t filled = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        EXPECT_EQ(sheet.cells.Text(r + 1, c + 1), rows[r][c])
            << "row " << r + 1 << " column " << c + 1;
        filled += !rows[r][c].empty();
      }
    }
    sheet.cells.ForEach([&](uint32_t row, uint32_t column) {
      const bool inside = row <= rows.size() && column <= rows[row - 1].size();
      EXPECT_TRUE(inside || sheet.cells.Text(row, column).empty())
          << "row " << row << " column " << column << ": " << sheet.cells.Text(row, column);
    });
    EXPECT_GT(filled, 10u);
  }
}

TEST(SheetReaderTest, CsvFieldsAsTheProgramOpensThem) {
  // Windows-1251 without a byte-order mark.
  const std::string csv = Utf8ToCp1251(
      "15.03.2007;5.3.07;31.02.2007;10:30;15.03.2007 10:30\r\n"
      "7,875;007;-5;+5;1,5E3\r\n"
      "50%;12,5%;1 234,5;7.88;\"\"\"в кавычках\"\";х\"\r\n"
      "Энергоблок;\"две\nстроки\";;  7,5  ;ИСТИНА\n"
      "\"a\"b;last");
  const SheetRead sheet = ReadCsvBytes(csv, ',');
  ASSERT_TRUE(sheet.ok()) << sheet.error;
  const std::vector<std::vector<std::string>> expected = {
      {"15.03.2007", "05.03.2007", "31.02.2007", "10:30", "15.03.2007 10:30"},
      {"7,875", "7", "-5", "5", "1,50E+03"},
      {"50%", "12,50%", "1234,5", "7.88", "\"в кавычках\";х"},
      {"Энергоблок", "две\nстроки", "", "7,5", "ИСТИНА"},
      {"ab", "last"},
  };
  for (size_t r = 0; r < expected.size(); ++r)
    for (size_t c = 0; c < expected[r].size(); ++c)
      EXPECT_EQ(sheet.cells.Text(r + 1, c + 1), expected[r][c]) << r + 1 << ":" << c + 1;
  EXPECT_EQ(sheet.cells.Text(6, 1), "");
  // A byte-order mark means UTF-8.
  EXPECT_EQ(ReadCsvBytes("\xEF\xBB\xBFПлан;1,5", ',').cells.Text(1, 1), "План");
  // The decimal separator in use shows in numbers.
  EXPECT_EQ(ReadCsvBytes("7,5", '.').cells.Text(1, 1), "7.5");
}

TEST(NumberFormatTest, FormatCodes) {
  const NumberDisplay ru;
  NumberDisplay mac;
  mac.date1904 = true;
  struct Case {
    double value;
    const char* code;
    const char* shown;
  } cases[] = {
      {7.875, "0.00", "7,88"},
      {2.675, "0.00", "2,68"},
      {-2.5, "0", "-3"},
      {-0.004, "0.00", "0,00"},
      {1234567.891, "#,##0.00",
       "1\xC2\xA0"
       "234\xC2\xA0"
       "567,89"},
      {0.125, "0%", "13%"},
      {39156, "dd\\.mm\\.yyyy", "15.03.2007"},
      {39156, "dd/mm/yyyy", "15.03.2007"},
      {39156.4375, "DD.MM.YYYY HH:MM", "15.03.2007 10:30"},
      {0.99999999, "h:mm:ss", "0:00:00"},
      {1.5, "[h]:mm", "36:00"},
      {39156, "yyyy-mm-dd", "2007-03-15"},
      {-5, "0.0;(0.0)", "(5,0)"},
      {0, "0.0;-0.0;\"ноль\"", "ноль"},
      {12345.678, "0.00E+00", "1,23E+04"},
      {99999, "0.0E+00", "1,0E+05"},
      {55.5, "0.0\" МВт\"", "55,5 МВт"},
      {1234.5, "[$-419]#,##0.0",
       "1\xC2\xA0"
       "234,5"},
      {3.5, "@", "3,5"},
      {1e-10, "General", "1E-10"},
      {1e20, "General", "1E+020"},
      {123456789012345678.0, "General", "1,23456789012346E+017"},
      {0.1 + 0.2, "General", "0,3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatCellNumber(c.value, c.code, ru), c.shown) << c.code;
  EXPECT_EQ(FormatCellNumber(0, "dd.mm.yyyy", mac), "01.01.1904");
  EXPECT_EQ(FormatCellNumber(-1, "dd.mm.yyyy", ru), "###");
}

TEST(NumberFormatTest, DisplayedNumbers) {
  double v = 0;
  EXPECT_TRUE(ReadDisplayedNumber("7,88", ',', v));
  EXPECT_DOUBLE_EQ(v, 7.88);
  EXPECT_TRUE(
      ReadDisplayedNumber("-1\xC2\xA0"
                          "234,5",
                          ',', v));
  EXPECT_DOUBLE_EQ(v, -1234.5);
  EXPECT_TRUE(ReadDisplayedNumber("1,5E+03", ',', v));
  EXPECT_DOUBLE_EQ(v, 1500);
  for (const char* bad : {"", "7.88", "н/д", "12%", "1 23", "1,2,3", "-", "1E", "15.03.2007"})
    EXPECT_FALSE(ReadDisplayedNumber(bad, ',', v)) << bad;
}

}  // namespace
}  // namespace trelvo
