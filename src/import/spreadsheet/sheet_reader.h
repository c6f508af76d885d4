#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "import/spreadsheet/sheet_cells.h"

namespace trelvo {

// The first sheet of a spreadsheet file, or why it could not be read.
struct SheetRead {
  SheetCells cells;
  // A Russian reason ("файл повреждён: …"); empty when the sheet was read.
  std::string error;
  bool ok() const { return error.empty(); }
};

// Reads the first sheet of a ".xlsx", ".xls" or ".csv" file (the extension as
// the file name has it, in lower case) so that each cell gives the text a
// spreadsheet program with Russian regional settings shows, numbers with the
// given decimal separator. A file that cannot be opened, is damaged or is not
// of its type gives the error, never a partial sheet.
SheetRead ReadSpreadsheetFile(const std::string& path, std::string_view extension,
                              char decimal_separator);

// The same readers over bytes in memory (the fuzzers and the benchmark use them).
SheetRead ReadXlsxBytes(std::string_view bytes, char decimal_separator);
// How an .xlsx sheet is read; the fuzzer compares the ways.
struct XlsxReading {
  // Plain cells taken straight from the input; off, they are read the
  // general way, through the XML reader's tags and texts.
  bool quick_cells = true;
  // A sheet part held whole from this many bytes on is read in two halves
  // at once, on two threads.
  size_t halves_from = 256 * 1024;
};
SheetRead ReadXlsxBytes(std::string_view bytes, char decimal_separator, const XlsxReading& how);
SheetRead ReadXlsBytes(std::string_view bytes, char decimal_separator);
SheetRead ReadCsvBytes(std::string_view bytes, char decimal_separator);

}  // namespace trelvo
