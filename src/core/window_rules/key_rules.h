#pragma once

#include <optional>
#include <string_view>

namespace trelvo {

// The keys that editing rules see: a typed character, or one of these controls.
inline constexpr char32_t kBackspaceKey = 0x08;
inline constexpr char32_t kEnterKey = 0x0D;
inline constexpr char32_t kEscapeKey = 0x1B;

// Only the value cells of a schedule grid (column 1…4, row 1…48) take typing;
// row 0 holds the date and the series names, column 0 the time labels.
bool IsScheduleValueCell(int column, int row);

// A key typed into a schedule grid cell whose text is cell_text: the key that
// reaches the cell, or nothing when it is discarded. Digits and the control keys
// pass; "," and "." become the decimal separator unless the cell already has one.
std::optional<char32_t> FilterScheduleKey(int column, int row, char32_t key,
                                          std::string_view cell_text, char decimal_separator);

// A key typed into a TIT address: digits, ":" and the control keys pass.
std::optional<char32_t> FilterAddressKey(char32_t key);

// The series table: the address column (2) takes address keys, names take any key.
std::optional<char32_t> FilterSeriesTableKey(int column, char32_t key);

}  // namespace trelvo
