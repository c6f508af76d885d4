#include "import/spreadsheet/sheet_reader.h"

#include "core/errors.h"
#include "core/platform/file_io.h"
#include "import/spreadsheet/xlsx_reader.h"

namespace trelvo {

SheetRead ReadSpreadsheetFile(const std::string& path, std::string_view extension,
                              char decimal_separator) {
  if (extension == ".xlsx") return ReadXlsxFile(path, decimal_separator);
  std::string bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const FileError& e) {
    SheetRead out;
    out.error = e.what();
    return out;
  }
  if (extension == ".xls") return ReadXlsBytes(bytes, decimal_separator);
  return ReadCsvBytes(bytes, decimal_separator);
}

}  // namespace trelvo
