#pragma once

#include <string>
#include <vector>

namespace trelvo {

class SettingsFile;

// The names of the operators who signed UDG commands, kept in the section
// [FIO] of the settings file under the keys "surname0", "surname1" …

// Every value of [FIO] in the order of the file, empty ones and repeats included.
std::vector<std::string> LoadOperatorList(const SettingsFile& settings);

// Adds a name that no key holds yet (letter case counts) under "surname" and the
// smallest number, from the count of keys up, whose key is free: keys removed
// by hand must not make a new name overwrite one that is there.
void RememberOperator(SettingsFile& settings, const std::string& name);

}  // namespace trelvo
