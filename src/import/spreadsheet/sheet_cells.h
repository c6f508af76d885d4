#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/spreadsheet/number_format.h"

namespace trelvo {

// The cells of the first sheet of a spreadsheet file, kept compactly (a few
// dozen bytes a cell, texts in one pool) so that a sheet of a million cells
// costs a few times the file's size; the displayed text of a cell is made when
// it is asked for.
class SheetCells {
 public:
  // Rows and columns count from 1.
  static constexpr uint32_t kMaxRow = 1u << 20;
  static constexpr uint32_t kMaxColumn = 1u << 14;

  // The number of the "General" format, which every sheet has.
  static constexpr uint16_t kGeneralFormat = 0;

  // A text kept in the pool, by its number.
  uint32_t AddString(std::string_view text);
  // A number format code, by its number (the same code gets the same number).
  uint16_t AddFormat(std::string_view code);

  // A later cell at the same place replaces an earlier one.
  void AddNumber(uint32_t row, uint32_t column, double value, uint16_t format);
  void AddString(uint32_t row, uint32_t column, uint32_t string_id);
  void AddBoolean(uint32_t row, uint32_t column, bool value);
  void AddError(uint32_t row, uint32_t column, uint32_t string_id);
  // Room for the cells a file says it holds, so the table is not copied as it grows.
  void Reserve(size_t cells) { cells_.reserve(std::min<size_t>(cells, 1u << 20)); }
  // Called once all cells are in: puts them in order for the look-ups.
  void Finish();

  // An empty sheet with this one's formats whose strings are numbered on
  // from this one's, for reading a run of the cells on another thread; only
  // Append may read it.
  SheetCells Fork() const;
  // Takes the cells and strings of a fork of this sheet, after its own.
  void Append(SheetCells&& fork);

  // The text the cell shows; "" for an empty cell or one outside the sheet.
  std::string Text(uint32_t row, uint32_t column) const;
  size_t CellCount() const { return cells_.size(); }
  size_t StringCount() const { return string_base_ + string_ends_.size(); }
  // Every filled cell, in row then column order: for listing a whole sheet.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (const Cell& c : cells_) visit(c.row, c.column);
  }
  // Every filled cell with the text it shows (a view valid during the call),
  // in row then column order, without looking each one up or copying texts.
  template <typename Visit>
  void ForEachText(Visit&& visit) const {
    char quick[NumberFormat::kQuickRoom];
    std::string spill;
    for (const Cell& c : cells_) visit(c.row, c.column, TextView(c, quick, spill));
  }

  NumberDisplay display;

 private:
  enum class Kind : uint8_t { kNumber, kString, kBoolean, kError };
  // 16 bytes: the kind shares its field with the format.
  struct Cell {
    double number;  // also the string id or the boolean
    uint32_t row;
    uint16_t column;
    uint16_t format_kind;  // format in the low 14 bits, Kind in the top 2
    Kind kind() const { return static_cast<Kind>(format_kind >> 14); }
    uint16_t format() const { return format_kind & 0x3FFF; }
  };
  static Cell Make(uint32_t row, uint32_t column, double number, uint16_t format, Kind kind) {
    return {number, row, static_cast<uint16_t>(column),
            static_cast<uint16_t>((static_cast<unsigned>(kind) << 14) | format)};
  }
  void Add(uint32_t row, uint32_t column, double number, uint16_t format, Kind kind);
  std::string_view String(uint32_t id) const;
  // In row then column order.
  static bool Before(const Cell& a, const Cell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  }
  // The text the cell shows: in `quick` (NumberFormat::kQuickRoom bytes) for
  // the usual numbers, in the pool for strings, else in `spill`.
  std::string_view TextView(const Cell& cell, char* quick, std::string& spill) const;

  std::vector<Cell> cells_;
  std::string pool_;
  std::vector<uint32_t> string_ends_;
  size_t string_base_ = 0;  // a fork's first string number
  std::vector<NumberFormat> formats_{NumberFormat("General")};
  uint16_t last_format_ = 0;  // readers ask for the same code many times in a row
  bool sorted_ = true;
};

}  // namespace trelvo
