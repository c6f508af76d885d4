#pragma once

namespace trelvo {

class SettingsFile;

// [WindowProperties] Chart: whether the schedule pages show the chart under
// their grids ("1"/"0"; hidden when the key is missing). Written as soon as the
// operator toggles it, so it holds whatever way the program ends.
bool ReadChartShown(const SettingsFile& s);
void WriteChartShown(SettingsFile& s, bool shown);

}  // namespace trelvo
