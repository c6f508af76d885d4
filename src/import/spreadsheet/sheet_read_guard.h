#pragma once

#include <new>
#include <utility>

#include "import/spreadsheet/sheet_error.h"
#include "import/spreadsheet/sheet_reader.h"

namespace trelvo {

// Runs a reader over the cells of a new sheet: a SheetError, or a lack of
// memory, becomes the error of the result, which then holds no cells.
template <typename Read>
SheetRead GuardedSheetRead(char decimal_separator, Read&& read) {
  SheetRead out;
  out.cells.display.decimal_separator = decimal_separator;
  try {
    std::forward<Read>(read)(out.cells);
  } catch (const SheetError& e) {
    out.error = e.what();
  } catch (const std::bad_alloc&) {
    out.error = "недостаточно памяти для чтения таблицы";
  }
  if (!out.ok()) out.cells = SheetCells();
  return out;
}

}  // namespace trelvo
