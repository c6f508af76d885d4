#include "gateway/mail/layout_12355_text.h"

#include <algorithm>

namespace trelvo {
namespace {

std::string WithoutBlanksAndBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\n' && c != '\r' && c != ' ') out.push_back(c);
  }
  return out;
}

// DDMMYY as a whole number; a field that is not one, or names no calendar day, gives nothing.
std::optional<DateTime> ScheduleDate(std::string_view field) {
  if (field.empty() || field.size() > 9) return std::nullopt;
  if (!std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const long d = std::stol(std::string(field));
  const DateTime date{2000 + static_cast<int>(d % 100), static_cast<int>((d / 100) % 100),
                      static_cast<int>(d / 10000)};
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
  // A day past the month's end rolls over into the next month.
  if (DateTime::FromSeconds(date.ToSeconds()) != date) return std::nullopt;
  return date;
}

}  // namespace

std::optional<std::vector<std::string>> Layout12355Text::Series(const std::string& code) const {
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    if (it->code != code) continue;
    if (it->value_list.empty()) return std::nullopt;
    return Layout12355Values(it->value_list);
  }
  return std::nullopt;
}

std::vector<std::string> Layout12355Values(std::string_view value_list) {
  std::vector<std::string> values(kLayout12355Points);
  size_t colon = value_list.find(':');
  for (int i = 0; i < kLayout12355Points && colon != std::string_view::npos; ++i) {
    const size_t start = colon + 1;
    colon = value_list.find(':', start);
    values[i] = std::string(value_list.substr(
        start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
  }
  return values;
}

std::optional<Layout12355Text> ParseLayout12355(std::string_view original) {
  const std::string text = WithoutBlanksAndBreaks(original);
  const size_t prefix = text.find(kLayout12355Prefix);
  if (prefix == std::string::npos) return std::nullopt;
  Layout12355Text result;
  // The prefix and the one character after it.
  const size_t date_start = std::min(text.size(), prefix + kLayout12355Prefix.size() + 1);
  const size_t date_end = std::min(text.find(':', date_start), text.size());
  result.date = ScheduleDate(std::string_view(text).substr(date_start, date_end - date_start));

  const size_t open = text.find('(', date_start);
  if (open == std::string::npos || text.size() < 2 || open >= text.size() - 2) return result;
  const std::string_view data = std::string_view(text).substr(open, text.size() - 2 - open);

  // Fields between "(" and ")" characters; field 0 is the empty one before the first "(".
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t i = 0; i <= data.size(); ++i) {
    if (i == data.size() || data[i] == '(' || data[i] == ')') {
      fields.push_back(data.substr(start, i - start));
      start = i + 1;
    }
  }
  // No more groups than one beyond the non-empty pieces that follow a "(".
  size_t pieces = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '(' && i + 1 < data.size() && data[i + 1] != '(') ++pieces;
  }
  for (size_t k = 0; k <= pieces && 2 * k + 1 < fields.size(); ++k) {
    const std::string_view code = fields[2 * k + 1];
    if (code.empty()) break;
    const std::string_view values = 2 * k + 2 < fields.size() ? fields[2 * k + 2] : "";
    result.groups.push_back({std::string(code), std::string(values)});
  }
  return result;
}

}  // namespace trelvo
