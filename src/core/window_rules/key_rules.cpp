/*
 * Decides which typed keys reach schedule cells, TIT address fields and the series table. Each
 * filter returns the key to pass on, or nothing to discard it.
 */
#include "core/window_rules/key_rules.h"

namespace trelvo {
namespace {

bool IsControlKey(char32_t key) {
  return key == kBackspaceKey || key == kEnterKey || key == kEscapeKey;
}

bool IsDigit(char32_t key) { return key >= U'0' && key <= U'9'; }

}  // namespace

bool IsScheduleValueCell(int column, int row) { return column >= 1 && row >= 1; }

std::optional<char32_t> FilterScheduleKey(int column, int row, char32_t key,
                                          std::string_view cell_text, char decimal_separator) {
  if (!IsScheduleValueCell(column, row)) return std::nullopt;
  if (IsControlKey(key) || IsDigit(key)) return key;
  // Either separator key maps to the configured one, so typing "." with separator "," inserts ",".
  // A second separator in a cell that already holds one is dropped.
  if (key == U',' || key == U'.') {
    if (cell_text.find(decimal_separator) != std::string_view::npos) return std::nullopt;
    return static_cast<char32_t>(decimal_separator);
  }
  return std::nullopt;
}

std::optional<char32_t> FilterAddressKey(char32_t key) {
  if (IsControlKey(key) || IsDigit(key) || key == U':') return key;
  return std::nullopt;
}

std::optional<char32_t> FilterSeriesTableKey(int column, char32_t key) {
  return column == 2 ? FilterAddressKey(key) : std::optional<char32_t>(key);
}

}  // namespace trelvo
