/*
 * Computes one pixel width per grid column from that column's widest text, giving one output entry
 * for each input entry.
 */
#include "core/window_rules/column_fitting.h"

#include <algorithm>

namespace trelvo {

std::vector<int> FittedColumnWidths(const std::vector<int>& widest_text, bool schedule_grid,
                                    int line_width) {
  constexpr int kTimeLabelColumnWidth = 61;
  constexpr int kMinTextWidth = 60;
  constexpr int kMargin = 8;
  std::vector<int> widths(widest_text.size());
  for (size_t c = 0; c < widest_text.size(); ++c) {
    if (schedule_grid && c == 0) {
      widths[c] = kTimeLabelColumnWidth;
    } else {
      // Example: widest text 45 with line width 1 gives max(45, 60) + 1 + 8 = 69, and text 100
      // gives 109.
      widths[c] = std::max(widest_text[c], kMinTextWidth) + line_width + kMargin;
    }
  }
  return widths;
}

}  // namespace trelvo
