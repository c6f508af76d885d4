// Shows every cell a reader took both ways a caller can ask for it: listed
// in one pass, and looked up one by one. They must give the same text.
#pragma once

#include <cstdlib>
#include <string_view>

#include "import/spreadsheet/sheet_reader.h"

inline void ShowEveryCell(const trelvo::SheetRead& sheet) {
  sheet.cells.ForEachText([&](uint32_t row, uint32_t column, std::string_view text) {
    if (sheet.cells.Text(row, column) != text) std::abort();
  });
}
