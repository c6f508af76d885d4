// The .xlsx reader over any bytes. Input that is not a zip archive is put into
// a workbook as its first sheet's part (and, after a zero byte, as the shared
// strings), so that the XML reading is reached without the fuzzer having to
// build a zip archive itself. The quick reading of plain cells, and the
// reading of a sheet in two halves, are checked against the general way on
// every input.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "every_cell.h"
#include "import/spreadsheet/sheet_reader.h"

namespace {

std::string MakeZip(const std::vector<std::pair<std::string, std::string_view>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (!source) return {};
  zip_source_keep(source);
  zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, nullptr);
  if (!archive) {
    zip_source_free(source);
    return {};
  }
  for (const auto& [name, body] : parts) {
    zip_source_t* s = zip_source_buffer(archive, body.data(), body.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), s, ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(s);
      continue;
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  std::string out;
  if (zip_close(archive) != 0) {
    zip_discard(archive);
  } else if (zip_source_open(source) == 0) {
    char buffer[4096];
    for (zip_int64_t got; (got = zip_source_read(source, buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<size_t>(got));
    zip_source_close(source);
  }
  zip_source_free(source);
  return out;
}

constexpr std::string_view kRels =
    R"(<Relationships><Relationship Id="rId1" Type="x/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
constexpr std::string_view kWorkbook =
    R"(<workbook><workbookPr date1904="0"/><sheets><sheet r:id="rId1"/></sheets></workbook>)";
constexpr std::string_view kWorkbookRels =
    R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="x/styles" Target="styles.xml"/></Relationships>)";
constexpr std::string_view kStyles =
    R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd\.mm\.yyyy h:mm;@"/></numFmts>)"
    R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="4"/><xf numFmtId="10"/></cellXfs></styleSheet>)";

// Every cell with its text, or that the sheet was not read.
std::string Listing(const trelvo::SheetRead& sheet) {
  if (!sheet.ok()) return "error";
  std::string out;
  sheet.cells.ForEachText([&](uint32_t row, uint32_t column, std::string_view text) {
    out += std::to_string(row) + ":" + std::to_string(column) + "=";
    out += text;
    out += '\n';
  });
  return out;
}

// The quick reading of plain cells, with the sheet read in two halves from
// wherever a row starts past its middle, gives what the general way gives in
// one go.
void CompareWays(std::string_view bytes, const trelvo::SheetRead& read) {
  const std::string quick = Listing(read);
  if (quick !=
      Listing(trelvo::ReadXlsxBytes(bytes, ',', {.quick_cells = false, .halves_from = SIZE_MAX})))
    std::abort();
  if (quick != Listing(trelvo::ReadXlsxBytes(bytes, ',', {.quick_cells = true, .halves_from = 1})))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.substr(0, 2) == "PK") {
    const trelvo::SheetRead read = trelvo::ReadXlsxBytes(bytes, ',');
    ShowEveryCell(read);
    CompareWays(bytes, read);
    return 0;
  }
  const size_t zero = bytes.find('\0');
  const std::string_view sheet = bytes.substr(0, zero);
  const std::string_view strings =
      zero == std::string_view::npos ? std::string_view("<sst/>") : bytes.substr(zero + 1);
  const std::string zip = MakeZip({{"_rels/.rels", kRels},
                                   {"xl/workbook.xml", kWorkbook},
                                   {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                   {"xl/styles.xml", kStyles},
                                   {"xl/sharedStrings.xml", strings},
                                   {"xl/worksheets/sheet1.xml", sheet}});
  const trelvo::SheetRead read = trelvo::ReadXlsxBytes(zip, ',');
  ShowEveryCell(read);
  CompareWays(zip, read);
  return 0;
}
