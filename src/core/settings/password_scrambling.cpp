/*
 * Converts a password to and from its stored form. Scramble turns each Windows-1251 byte into its
 * offset value, joins the numbers with blanks and reverses all characters. Unscramble undoes the
 * reversal, splits at blanks and subtracts the offset.
 */
#include "core/settings/password_scrambling.h"

#include <algorithm>

#include "core/platform/codepage.h"
#include "core/text_forms.h"

namespace trelvo {

std::string ScramblePassword(std::string_view password) {
  std::string out;
  for (char c : Utf8ToCp1251(password)) {
    out += std::to_string(static_cast<unsigned char>(c) + 17);
    out += ' ';
  }
  // Drops the trailing blank, so the reversed text starts with a digit.
  if (!out.empty()) out.pop_back();
  std::reverse(out.begin(), out.end());
  return out;
}

std::string UnscramblePassword(std::string_view stored) {
  std::string text(stored);
  std::reverse(text.begin(), text.end());
  std::string bytes;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto blank = rest.find(' ');
    const std::string_view number = rest.substr(0, blank);
    bytes += static_cast<char>(static_cast<unsigned char>(ParseInteger(number) - 17));
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return Cp1251ToUtf8(bytes);
}

}  // namespace trelvo
