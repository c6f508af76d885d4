#pragma once

#include <string>

#include "core/schedule/schedule_kind.h"

namespace trelvo {

class Workstation;

// The operator changed the text of a schedule grid cell. A value edit (or a
// date typed with automatic saving off) marks the day as edited; every edit
// enables "Сохранить".
void EditScheduleCell(Workstation& ws, ScheduleKind kind, int column, int row,
                      const std::string& text);

// "Очистить" on a schedule grid: asks "Очистить график за <date>?" and on "Да"
// empties the day of the page shown (PPBR on any page but PBR) and enables
// "Сохранить". False when the operator answered "Нет".
bool ClearShownDay(Workstation& ws);

}  // namespace trelvo
