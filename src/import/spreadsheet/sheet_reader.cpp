#include "import/spreadsheet/sheet_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/errors.h"
#include "core/platform/file_io.h"
#include "import/spreadsheet/xlsx_reader.h"

namespace trelvo {

SheetRead ReadSpreadsheetFile(const std::string& path, std::string_view extension,
                              char decimal_separator) {
  if (extension == ".xlsx") {
    // The archive is read from the file as it is needed; a file that cannot be
    // opened at all is told apart from a damaged one here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      SheetRead out;
      out.error = "не удаётся открыть файл: " + SystemErrorText(errno);
      return out;
    }
    ::close(fd);
    return ReadXlsxFile(path, decimal_separator);
  }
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
