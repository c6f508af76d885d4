#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace trelvo {

// Digits are grouped by threes with a no-break space.
inline constexpr std::string_view kGroupSeparator = "\xC2\xA0";

// How a spreadsheet program with Russian regional settings shows numbers.
struct NumberDisplay {
  char decimal_separator = ',';
  // Serial 0 is 01.01.1904 instead of 30.12.1899 (workbooks from old Macs).
  bool date1904 = false;
};

// The format code of a built-in number format id of the workbook formats, as a
// Russian-locale spreadsheet program shows it (14 is the short date
// "dd.mm.yyyy"); "General" for an id it does not know.
std::string_view BuiltinNumberFormat(int id);

// The text a cell holding the number shows under the format code: "General",
// fixed decimals, thousands, percent, scientific, dates and times. Digits are
// rounded half away from zero after the number is taken to 15 significant
// digits, as spreadsheet programs do.
std::string FormatCellNumber(double value, std::string_view format_code,
                             const NumberDisplay& display);

// A format code made ready once for the many cells that share it.
class NumberFormat {
 public:
  explicit NumberFormat(std::string_view code);
  const std::string& code() const { return code_; }
  // The same text as FormatCellNumber with this code.
  std::string Show(double value, const NumberDisplay& display) const;
  // Room the quick way below needs.
  static constexpr size_t kQuickRoom = 96;
  // The same text written into `out` (kQuickRoom bytes) the quick way, for
  // the formats and numbers most cells have ("General" and the plain fixed
  // formats, numbers of ordinary size): its length, or 0 when the number needs
  // Show.
  size_t ShowQuick(double value, const NumberDisplay& display, char* out) const;

  struct Sections;

 private:
  std::string code_;
  bool general_ = false;
  std::shared_ptr<const Sections> sections_;
};

}  // namespace trelvo
