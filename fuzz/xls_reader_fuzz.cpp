// The .xls reader over any bytes: every cell it reads is shown, listed and
// looked up.
#include <cstdint>
#include <string_view>

#include "every_cell.h"
#include "import/spreadsheet/sheet_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const trelvo::SheetRead sheet =
      trelvo::ReadXlsBytes(std::string_view(reinterpret_cast<const char*>(data), size), ',');
  ShowEveryCell(sheet);
  return 0;
}
