#pragma once

class QTableView;

namespace trelvo::ui {

// Fits a grid's column widths to its texts in the grid's font (every row of the
// model, and the column headings when they are shown). A schedule grid keeps its
// time-label column at 61 pixels.
void AutoSizeColumns(QTableView* grid, bool schedule_grid);

}  // namespace trelvo::ui
