#pragma once

#include <string>

#include "import/spreadsheet/sheet_reader.h"

namespace trelvo {

// A ".xlsx" workbook read from its file; the parts are inflated as they are read.
SheetRead ReadXlsxFile(const std::string& path, char decimal_separator);

}  // namespace trelvo
