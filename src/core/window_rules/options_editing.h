#pragma once

#include <functional>
#include <string>

namespace trelvo {

class Workstation;
struct Options;

// Every change on the options page goes through here: the change is applied to
// the options held in memory and "Сохранить" is enabled. The settings file gets
// the options only through SaveSettings.
void EditOptions(Workstation& ws, const std::function<void(Options&)>& change);

// A series name typed into the series table (row 1…9). The names of rows 1-4 head
// the PBR grid's columns 1-4 at once, those of rows 5-8 the PPBR grid's.
void EditSeriesName(Workstation& ws, int row, const std::string& name);
// A series address typed into the series table (row 1…9).
void EditSeriesAddress(Workstation& ws, int row, const std::string& address);

// The day-file directory field changed: a non-empty text becomes the directory,
// with a trailing "/" added. The directory is neither checked nor created here.
void EditDayDirectory(Workstation& ws, const std::string& text);

}  // namespace trelvo
