#pragma once

#include <string>
#include <vector>

namespace trelvo::testing {

// "(code):v1:v2:…", one group of a layout 12355 text.
inline std::string Group(const std::string& code, const std::vector<std::string>& values) {
  std::string text = "(" + code + ")";
  for (const std::string& v : values) text += ":" + v;
  return text;
}

// n values: first, first + 1, …
inline std::vector<std::string> Values(int first, int n = 48) {
  std::vector<std::string> values;
  for (int i = 0; i < n; ++i) values.push_back(std::to_string(first + i));
  return values;
}

// A layout 12355 text of the date DDMMYY; its last two characters are not data.
inline std::string Layout(const std::string& date, const std::string& groups) {
  return "ПБР\r\n//12355:x" + date + ":ignored" + groups + "##";
}

}  // namespace trelvo::testing
