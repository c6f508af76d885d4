#pragma once

#include <vector>

namespace trelvo {

// The width rule of AutoSizeColumns. widest_text holds, per column, the widest
// text of that column in the grid's font. A schedule grid keeps its time-label
// column at 61 pixels; every fitted column is at least 60 pixels of text wide,
// plus the grid line and 8 pixels of margin.
std::vector<int> FittedColumnWidths(const std::vector<int>& widest_text, bool schedule_grid,
                                    int line_width);

}  // namespace trelvo
