#include "import/spreadsheet/sheet_reader.h"

namespace trelvo {

SheetRead ReadXlsBytes(std::string_view, char) {
  SheetRead out;
  out.error = "формат .xls не поддерживается";
  return out;
}

}  // namespace trelvo
