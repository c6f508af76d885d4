#include "ui/auto_size_columns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <vector>

#include "core/window_rules/column_fitting.h"

namespace trelvo::ui {

void AutoSizeColumns(QTableView* grid, bool schedule_grid) {
  const QAbstractItemModel* model = grid->model();
  if (!model) return;
  const QFontMetrics metrics(grid->font());
  const bool headings = !grid->horizontalHeader()->isHidden();
  std::vector<int> widest(static_cast<size_t>(model->columnCount()), 0);
  for (int c = 0; c < model->columnCount(); ++c) {
    int& w = widest[static_cast<size_t>(c)];
    if (headings) w = metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < model->rowCount(); ++r)
      w = std::max(w, metrics.horizontalAdvance(model->index(r, c).data().toString()));
  }
  const int line_width = grid->showGrid() ? 1 : 0;
  const std::vector<int> widths = FittedColumnWidths(widest, schedule_grid, line_width);
  for (size_t c = 0; c < widths.size(); ++c) grid->setColumnWidth(static_cast<int>(c), widths[c]);
}

}  // namespace trelvo::ui
