/*
 * Reads and extends the [FIO] list of operator names through SettingsFile. Loading returns the
 * values as stored, and remembering appends a name only when no stored value matches it exactly.
 */
#include "oik/operator_list.h"

#include "core/settings/settings_file.h"

namespace trelvo {
namespace {

constexpr char kSection[] = "FIO";
constexpr char kKeyPrefix[] = "surname";

}  // namespace

std::vector<std::string> LoadOperatorList(const SettingsFile& settings) {
  std::vector<std::string> names;
  for (auto& [key, value] : settings.ini().Load().Entries(kSection))
    names.push_back(std::move(value));
  return names;
}

void RememberOperator(SettingsFile& settings, const std::string& name) {
  const IniDocument& doc = settings.ini().Load();
  const auto entries = doc.Entries(kSection);
  for (const auto& [key, value] : entries) {
    if (value == name) return;
  }
  // The search for a free key starts at the key count. With only surname0 and surname2 left after
  // a hand edit, it starts at 2, finds surname2 taken and writes surname3.
  size_t number = entries.size();
  while (doc.Get(kSection, kKeyPrefix + std::to_string(number))) ++number;
  settings.WriteText(kSection, kKeyPrefix + std::to_string(number), name);
}

}  // namespace trelvo
