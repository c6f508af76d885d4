/*
 * Reads and writes the chart flag as [WindowProperties] Chart in SettingsFile's ini boolean form,
 * with hidden as the default.
 */
#include "core/settings/chart_settings.h"

#include "core/settings/settings_file.h"

namespace trelvo {

bool ReadChartShown(const SettingsFile& s) {
  return s.ReadIniBool("WindowProperties", "Chart", false);
}

void WriteChartShown(SettingsFile& s, bool shown) {
  s.WriteIniBool("WindowProperties", "Chart", shown);
}

}  // namespace trelvo
