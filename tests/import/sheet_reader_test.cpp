#include "import/spreadsheet/sheet_reader.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "import/spreadsheet/displayed_number.h"
#include "import/spreadsheet/number_format.h"
#include "support/sandbox.h"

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
  for (const char* name :
       {"formats.xlsx", "formats.xls", "inline_1904.xlsx", "plan150307.xlsx", "plan150307.xls"}) {
    SCOPED_TRACE(name);
    const std::string path = Fixture(name);
    const std::string extension = path.substr(path.rfind('.'));
    const SheetRead sheet = ReadSpreadsheetFile(path, extension, ',');
    ASSERT_TRUE(sheet.ok()) << sheet.error;
    const auto rows = ParseExport(ReadFileBytes(path + ".csv"));
    size_t filled = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        std::string expected = rows[r][c];
        // LibreOffice shows the cached TRUE of a comparison in an .xls it wrote
        // back as 1; Excel, like the reader, shows the boolean.
        if (std::string(name) == "formats.xls" && r + 1 == 7 && c + 1 == 5) expected = "ИСТИНА";
        EXPECT_EQ(sheet.cells.Text(r + 1, c + 1), expected)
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

// "General" the slow, sure way: 15 significant digits from printf.
std::string GeneralByPrintf(double v) {
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
  int point = std::atoi(buf + 17) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = v < 0 ? "-" : "";
  if (std::fabs(v) < 1e16 && std::fabs(v) == std::floor(std::fabs(v))) {
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(v));
    return out + buf;
  }
  if (point - 1 >= 16 || point - 1 < -9) return "";  // not compared
  if (point <= 0) return out + "0," + std::string(-point, '0') + digits;
  if (static_cast<int>(digits.size()) <= point)
    return out + digits + std::string(point - digits.size(), '0');
  return out + digits.substr(0, point) + "," + digits.substr(point);
}

// The quick ways of showing and reading numbers against the general ones, on
// short decimals (as schedules hold), their neighbouring doubles and random
// doubles of every ordinary magnitude.
TEST(NumberFormatTest, QuickPathsAgreeWithTheGeneralOnes) {
  const NumberDisplay ru;
  std::mt19937_64 random(7);
  std::vector<double> values;
  for (int k = 0; k < 20000; ++k) {
    const double scale = std::pow(10.0, static_cast<int>(random() % 8));
    const double shortish = static_cast<double>(random() % 100000000) / scale;
    values.push_back(shortish);
    values.push_back(std::nextafter(shortish, 1e300));
    values.push_back(-shortish);
    const double wide = std::ldexp(static_cast<double>(random() >> 11), -53) *
                        std::pow(10.0, static_cast<int>(random() % 26) - 10);
    values.push_back(wide);
  }
  for (const double v : values) {
    const std::string general = FormatCellNumber(v, "General", ru);
    const std::string expected = GeneralByPrintf(v);
    if (!expected.empty()) {
      ASSERT_EQ(general, expected) << std::hexfloat << v;
    }
    // A literal after the digits takes the general way through the tokens.
    for (const char* code : {"0", "0.00", "#,##0.000", "#,##0", "000.0", "0.0%"})
      ASSERT_EQ(FormatCellNumber(v, code, ru) + "x",
                FormatCellNumber(v, std::string(code) + "\"x\"", ru))
          << code << " " << std::hexfloat << v;
    // Reading back what General shows gives the number to 15 digits.
    double read = 0;
    ASSERT_TRUE(ReadDisplayedNumber(general, ',', read)) << general;
    std::string plain = general;
    std::replace(plain.begin(), plain.end(), ',', '.');
    ASSERT_EQ(read, std::strtod(plain.c_str(), nullptr)) << general;
  }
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

namespace trelvo {
namespace {

uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A workbook whose sheet part says it inflates to nearly 4 GB, in both the
// local and the central header.
std::string ZipBomb() {
  std::string b = ReadFileBytes(Fixture("formats.xlsx"));
  const std::string part = "xl/worksheets/sheet1.xml";
  for (const auto& [signature, size_at] :
       {std::pair<std::string, size_t>{"PK\x01\x02", 24}, {"PK\x03\x04", 22}}) {
    const size_t name_at = signature[2] == 1 ? 46 : 30;
    for (size_t at = b.find(signature); at != std::string::npos; at = b.find(signature, at + 1)) {
      if (b.compare(at + name_at, part.size(), part) == 0) Put32(b, at + size_at, 0xF0000000u);
    }
  }
  return b;
}

// Damaged workbooks give an error, never a crash or a read past the bytes
// (the tests also run under AddressSanitizer).
TEST(SheetReaderTest, DamagedFilesAreErrors) {
  const std::string xls = ReadFileBytes(Fixture("formats.xls"));
  // The directory's first sector made to follow itself in the allocation table.
  std::string loop = xls;
  const uint32_t directory = Get32(xls, 0x30);
  const size_t fat_at = (Get32(xls, 0x4C) + 1) * 512;
  Put32(loop, fat_at + 4 * directory, directory);
  // The string table claiming many more strings than its records hold.
  std::string sst = xls;
  bool sst_found = false;
  for (size_t at = sst.find(std::string("\xFC\x00", 2)); at != std::string::npos;
       at = sst.find(std::string("\xFC\x00", 2), at + 1)) {
    if (at + 12 <= sst.size() && Get32(sst, at + 4) < 100 && Get32(sst, at + 8) < 100 &&
        Get32(sst, at + 8) > 0) {
      Put32(sst, at + 8, 5000000);
      sst_found = true;
      break;
    }
  }
  ASSERT_TRUE(sst_found);
  const std::string xlsx = ReadFileBytes(Fixture("formats.xlsx"));
  struct Case {
    const char* what;
    SheetRead (*read)(std::string_view, char);
    std::string bytes;
    const char* error;
  } cases[] = {
      {"truncated container", ReadXlsBytes, xls.substr(0, xls.size() / 2), "повреждён"},
      {"header only", ReadXlsBytes, xls.substr(0, 512), "повреждён"},
      {"sector chain loop", ReadXlsBytes, loop, "кольцо"},
      {"string count", ReadXlsBytes, sst, "меньше строк"},
      {"not a compound file", ReadXlsBytes, "plain text", "не является книгой Excel (.xls)"},
      {"zip bomb", ReadXlsxBytes, ZipBomb(), "слишком велика"},
      {"truncated zip", ReadXlsxBytes, xlsx.substr(0, xlsx.size() - 100), "xlsx"},
      {"not a zip", ReadXlsxBytes, xls, "не является книгой Excel (.xlsx)"},
  };
  for (const Case& c : cases) {
    const SheetRead sheet = c.read(c.bytes, ',');
    EXPECT_FALSE(sheet.ok()) << c.what;
    EXPECT_NE(sheet.error.find(c.error), std::string::npos) << c.what << ": " << sheet.error;
    EXPECT_EQ(sheet.cells.CellCount(), 0u) << c.what;
  }
}

// The fixture workbook with its sheet part replaced by the given text.
std::string WithSheet(const testing::Sandbox& box, const std::string& name,
                      const std::string& sheet) {
  const std::string path = box.WriteFile(name, ReadFileBytes(Fixture("formats.xlsx")));
  zip_t* archive = zip_open(path.c_str(), 0, nullptr);
  zip_source_t* source = zip_source_buffer(archive, sheet.data(), sheet.size(), 0);
  EXPECT_GE(zip_file_add(archive, "xl/worksheets/sheet1.xml", source, ZIP_FL_OVERWRITE), 0);
  EXPECT_EQ(zip_close(archive), 0);
  return ReadFileBytes(path);
}

// A byte in the middle of the deflated sheet part changed.
std::string DamageSheet(std::string b) {
  const std::string part = "xl/worksheets/sheet1.xml";
  for (size_t at = b.find("PK\x03\x04"); at != std::string::npos;
       at = b.find("PK\x03\x04", at + 1)) {
    if (b.compare(at + 30, part.size(), part) != 0) continue;
    const size_t data = at + 30 + part.size() + static_cast<uint8_t>(b[at + 28]) +
                        256 * static_cast<uint8_t>(b[at + 29]);
    b[data + Get32(b, at + 18) / 2] ^= 0x5A;
  }
  return b;
}

// Every cell of a read sheet with its text, or the error.
std::vector<std::string> Texts(const SheetRead& read) {
  if (!read.ok()) return {"error: " + read.error};
  std::vector<std::string> out;
  read.cells.ForEachText([&](uint32_t row, uint32_t column, std::string_view text) {
    out.push_back(std::to_string(row) + ":" + std::to_string(column) + "=" + std::string(text));
  });
  return out;
}

// A big sheet is read in two halves on two threads, the second from the
// first row past the middle: the same cells and strings, or the same error,
// as read in one go, also when what looks like that row stands in a comment.
TEST(SheetReaderTest, HalvesReadAsOneGo) {
  const testing::Sandbox box;
  const auto rows = [](int from, int to, const std::string& bad_address = "") {
    std::string out;
    for (int r = from; r <= to; ++r) {
      out += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
             "\" t=\"s\"><v>0</v></c><c r=\"B" + std::to_string(r) +
             "\" t=\"inlineStr\"><is><t>строка " + std::to_string(r) + "</t></is></c><c r=\"" +
             (r == to && !bad_address.empty() ? bad_address : "C" + std::to_string(r)) + "\"><v>" +
             std::to_string(r * 1.25) + "</v></c><c r=\"D" + std::to_string(r) +
             "\" t=\"str\"><v>формула " + std::to_string(r) + "</v></c></row>";
    }
    return out;
  };
  const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )"
                           R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                           R"(<dimension ref="A1:D60"/><sheetData>)";
  const std::string tail = "</sheetData></worksheet>";
  const std::string comment = "<!-- " + std::string(20000, 'x') + " " + rows(999, 999) + " -->";
  const struct {
    const char* what;
    std::string sheet;
  } cases[] = {
      {"plain", head + rows(1, 60) + tail},
      {"a row in a comment at the middle", head + rows(1, 30) + comment + rows(31, 60) + tail},
      {"a row in a cell at the middle",
       head + rows(1, 30) + R"(<row r="31"><c r="A31" t="inlineStr"><is><t>)" +
           std::string(20000, 'x') + R"(</t></is><row r="32"/></c></row>)" + rows(33, 60) + tail},
      {"an error in the first half", head + rows(1, 5, "1A") + rows(6, 60) + tail},
      {"an error in the second half", head + rows(1, 55) + rows(56, 60, "ZZZZ1") + tail},
  };
  for (const auto& c : cases) {
    const std::string bytes = WithSheet(box, "halves.xlsx", c.sheet);
    const std::vector<std::string> one_go =
        Texts(ReadXlsxBytes(bytes, ',', {.quick_cells = false, .halves_from = SIZE_MAX}));
    EXPECT_EQ(Texts(ReadXlsxBytes(bytes, ',', {.quick_cells = true, .halves_from = 1})), one_go)
        << c.what;
    EXPECT_EQ(Texts(ReadXlsxBytes(bytes, ',', {.quick_cells = false, .halves_from = 1})), one_go)
        << c.what;
  }
  const SheetRead plain = ReadXlsxBytes(WithSheet(box, "plain.xlsx", cases[0].sheet), ',',
                                        {.quick_cells = true, .halves_from = 1});
  EXPECT_EQ(plain.cells.CellCount(), 240u);
  EXPECT_EQ(plain.cells.Text(60, 2), "строка 60");
  EXPECT_EQ(plain.cells.Text(59, 4), "формула 59");
  EXPECT_EQ(plain.cells.Text(1, 3), "1,25");
}

// A small part is inflated whole, a big one read as a stream: both give the
// same cells, and a damaged deflate stream is an error either way.
TEST(SheetReaderTest, SmallAndBigPartsReadAlike) {
  const testing::Sandbox box;
  zip_t* fixture = zip_open(Fixture("formats.xlsx").c_str(), ZIP_RDONLY, nullptr);
  ASSERT_NE(fixture, nullptr);
  zip_stat_t st;
  ASSERT_EQ(zip_stat(fixture, "xl/worksheets/sheet1.xml", 0, &st), 0);
  std::string sheet(st.size, '\0');
  zip_file_t* file = zip_fopen(fixture, "xl/worksheets/sheet1.xml", 0);
  ASSERT_EQ(zip_fread(file, sheet.data(), sheet.size()), static_cast<zip_int64_t>(st.size));
  zip_fclose(file);
  zip_discard(fixture);
  // Two megabytes of a comment after the sheet, in varied words so that it
  // does not deflate to nothing.
  std::string padding = "<!--";
  for (int k = 0; padding.size() < (2u << 20); ++k) padding += " слово" + std::to_string(k * 7919);
  padding += "-->";
  const std::string small = WithSheet(box, "small.xlsx", sheet);
  const std::string big = WithSheet(box, "big.xlsx", sheet + padding);
  ASSERT_GT(big.size(), 100000u);

  const SheetRead from_small = ReadXlsxBytes(small, ',');
  const SheetRead from_big = ReadXlsxBytes(big, ',');
  ASSERT_TRUE(from_small.ok()) << from_small.error;
  ASSERT_TRUE(from_big.ok()) << from_big.error;
  EXPECT_GT(from_small.cells.CellCount(), 10u);
  EXPECT_EQ(Texts(from_small), Texts(from_big));
  EXPECT_EQ(Texts(from_small), Texts(ReadXlsxBytes(ReadFileBytes(Fixture("formats.xlsx")), ',')));

  for (const std::string& damaged : {DamageSheet(small), DamageSheet(big)}) {
    const SheetRead read = ReadXlsxBytes(damaged, ',');
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.error.find("повреждена"), std::string::npos) << read.error;
  }
}

}  // namespace
}  // namespace trelvo
