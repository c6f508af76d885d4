// The .csv reader over any bytes: every cell it reads is shown once.
#include <cstdint>
#include <string_view>

#include "import/spreadsheet/sheet_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const trelvo::SheetRead sheet =
      trelvo::ReadCsvBytes(std::string_view(reinterpret_cast<const char*>(data), size), ',');
  sheet.cells.ForEach([&](uint32_t row, uint32_t column) { (void)sheet.cells.Text(row, column); });
  return 0;
}
