/*
 * Picks the reader by extension: .xlsx files are opened by the archive reader, others are first
 * read into a string, and a file error becomes the result's error instead of being thrown.
 */
#include "import/spreadsheet/sheet_reader.h"

#include "core/errors.h"
#include "import/schedule_file.h"
#include "import/spreadsheet/xlsx_reader.h"

namespace trelvo {

SheetRead ReadSpreadsheetFile(const std::string& path, std::string_view extension,
                              char decimal_separator) {
  std::string bytes;
  try {
    if (extension == ".xlsx") {
      CheckScheduleFile(path);  // the archive reader opens it itself, and would wait on a pipe
      return ReadXlsxFile(path, decimal_separator);
    }
    bytes = ReadScheduleFile(path);
  } catch (const FileError& e) {
    SheetRead out;
    out.error = e.what();
    return out;
  }
  if (extension == ".xls") return ReadXlsBytes(bytes, decimal_separator);
  // Any other extension is read as CSV.
  return ReadCsvBytes(bytes, decimal_separator);
}

}  // namespace trelvo
