/*
 * Stores a sheet's cells as 16-byte records plus one text pool, appended as readers add them and
 * sorted once in Finish so that Text can binary-search them. Strings are numbered by their end
 * offsets in the pool, formats by their place in formats_. Fork and Append let another thread fill
 * its own SheetCells, whose string numbers continue from the parent's and are shifted when merged.
 */
#include "import/spreadsheet/sheet_cells.h"

#include <algorithm>

#include "import/spreadsheet/sheet_error.h"

namespace trelvo {

namespace {

// Offsets and numbers are 32-bit: a pool past 4 GB is not a schedule.
void CheckTextRoom(size_t pool_bytes, size_t strings) {
  // Ids must fit in uint32_t, so the count must stay below UINT32_MAX for the new id to fit.
  if (pool_bytes > UINT32_MAX || strings >= UINT32_MAX)
    throw SheetError("слишком много текста в таблице");
}

}  // namespace

uint32_t SheetCells::AddString(std::string_view text) {
  CheckTextRoom(pool_.size() + text.size(), StringCount());
  pool_.append(text);
  string_ends_.push_back(static_cast<uint32_t>(pool_.size()));
  // A fork's ids start at its string_base_, not 0.
  return static_cast<uint32_t>(StringCount() - 1);
}

uint16_t SheetCells::AddFormat(std::string_view code) {
  // Skips the linear search when the code matches the one asked for last.
  if (formats_[last_format_].code() == code) return last_format_;
  const auto found = std::find_if(formats_.begin(), formats_.end(),
                                  [&](const NumberFormat& f) { return f.code() == code; });
  if (found != formats_.end()) {
    last_format_ = static_cast<uint16_t>(found - formats_.begin());
  } else {
    // The format number must fit the 14 low bits of format_kind, so numbers run from 0 to 0x3FFF.
    if (formats_.size() > 0x3FFF) throw SheetError("слишком много числовых форматов");
    formats_.emplace_back(code);
    last_format_ = static_cast<uint16_t>(formats_.size() - 1);
  }
  return last_format_;
}

void SheetCells::Add(uint32_t row, uint32_t column, double number, uint16_t format, Kind kind) {
  if (row == 0 || row > kMaxRow || column == 0 || column > kMaxColumn)
    throw SheetError("ячейка вне листа (строка " + std::to_string(row) + ", столбец " +
                     std::to_string(column) + ")");
  const Cell cell = Make(row, column, number, format, kind);
  // A cell not strictly after the last one, out of order or at the same place, makes Finish sort.
  if (!cells_.empty() && !Before(cells_.back(), cell)) sorted_ = false;
  cells_.push_back(cell);
}

void SheetCells::AddNumber(uint32_t row, uint32_t column, double value, uint16_t format) {
  Add(row, column, value, format < formats_.size() ? format : uint16_t{0}, Kind::kNumber);
}

void SheetCells::AddString(uint32_t row, uint32_t column, uint32_t string_id) {
  if (string_id >= StringCount()) throw SheetError("ссылка на несуществующую строку");
  Add(row, column, static_cast<double>(string_id), 0, Kind::kString);
}

void SheetCells::AddBoolean(uint32_t row, uint32_t column, bool value) {
  Add(row, column, value ? 1.0 : 0.0, 0, Kind::kBoolean);
}

void SheetCells::AddError(uint32_t row, uint32_t column, uint32_t string_id) {
  if (string_id >= StringCount()) throw SheetError("ссылка на несуществующую строку");
  Add(row, column, static_cast<double>(string_id), 0, Kind::kError);
}

void SheetCells::Finish() {
  if (sorted_) return;
  // The stable sort keeps writes to one place in their order, so the loop keeps the later one: a
  // then b at (1,1) leaves b.
  std::stable_sort(cells_.begin(), cells_.end(), Before);
  // Of cells at the same place the last one written stays.
  std::vector<Cell> unique;
  unique.reserve(cells_.size());
  for (const Cell& c : cells_) {
    if (!unique.empty() && !Before(unique.back(), c)) {
      unique.back() = c;
    } else {
      unique.push_back(c);
    }
  }
  cells_ = std::move(unique);
  sorted_ = true;
}

SheetCells SheetCells::Fork() const {
  SheetCells fork;
  fork.display = display;
  fork.formats_ = formats_;
  fork.string_base_ = StringCount();
  return fork;
}

void SheetCells::Append(SheetCells&& fork) {
  // The fork's own strings go after this sheet's; the ones it shares keep their numbers.
  const size_t shift = StringCount() - fork.string_base_;
  // shift counts the strings this sheet took after the fork was made: forked at 10 strings and now
  // at 15, the fork's string 12 becomes 17. Its pool offsets move by this pool's length.
  const size_t pool_shift = pool_.size();
  CheckTextRoom(pool_.size() + fork.pool_.size(), StringCount() + fork.string_ends_.size());
  pool_ += fork.pool_;
  for (const uint32_t end : fork.string_ends_)
    string_ends_.push_back(static_cast<uint32_t>(end + pool_shift));
  // With no cells here and no strings added since the fork, its cells need no renumbering and can
  // be taken whole.
  if (cells_.empty() && shift == 0) {
    cells_ = std::move(fork.cells_);
    sorted_ = fork.sorted_;
    return;
  }
  if (!fork.cells_.empty() && !cells_.empty() && !Before(cells_.back(), fork.cells_.front()))
    sorted_ = false;
  sorted_ = sorted_ && fork.sorted_;
  cells_.reserve(cells_.size() + fork.cells_.size());
  for (Cell c : fork.cells_) {
    const Kind kind = c.kind();
    if ((kind == Kind::kString || kind == Kind::kError) && c.number >= fork.string_base_)
      c.number += static_cast<double>(shift);
    cells_.push_back(c);
  }
}

std::string_view SheetCells::String(uint32_t id) const {
  // String id ends at string_ends_[id] and begins where the one before it ends.
  const uint32_t begin = id == 0 ? 0 : string_ends_[id - 1];
  return std::string_view(pool_).substr(begin, string_ends_[id] - begin);
}

std::string SheetCells::Text(uint32_t row, uint32_t column) const {
  // The binary search relies on Finish having sorted the cells.
  const auto found = std::lower_bound(
      cells_.begin(), cells_.end(), std::pair{row, column}, [](const Cell& c, const auto& key) {
        return c.row != key.first ? c.row < key.first : c.column < key.second;
      });
  if (found == cells_.end() || found->row != row || found->column != column) return {};
  char quick[NumberFormat::kQuickRoom];
  std::string spill;
  return std::string(TextView(*found, quick, spill));
}

std::string_view SheetCells::TextView(const Cell& cell, char* quick, std::string& spill) const {
  switch (cell.kind()) {
    case Kind::kNumber: {
      const NumberFormat& format = formats_[cell.format()];
      // ShowQuick returns 0 when the number needs Show; that text lives in spill, valid until
      // spill is reused.
      if (const size_t length = format.ShowQuick(cell.number, display, quick))
        return std::string_view(quick, length);
      spill = format.Show(cell.number, display);
      return spill;
    }
    case Kind::kBoolean: return cell.number != 0 ? "ИСТИНА" : "ЛОЖЬ";
    case Kind::kString:
    case Kind::kError: return String(static_cast<uint32_t>(cell.number));
  }
  return {};
}

}  // namespace trelvo
