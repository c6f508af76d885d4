#pragma once

#include <QColor>
#include <QTableView>

#include "ui/filtered_item_delegate.h"

class QMenu;

namespace trelvo::ui {

class DayScheduleModel;

// The colours of a schedule grid's own painting.
inline const QColor kFrameColour(108, 108, 108);   // around dates, names and time labels
inline const QColor kLabelTextColour(85, 85, 85);  // dates, names and time labels
inline const QColor kOddRowColour(255, 255, 225);  // light yellow under odd rows

// Paints schedule cells: dark frames around row 0 and column 0, light yellow
// odd rows, values right-aligned, labels centred; the focused cell keeps the
// grid's own focus colours.
class ScheduleCellDelegate : public FilteredItemDelegate {
  Q_OBJECT

 public:
  using FilteredItemDelegate::FilteredItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

// A PBR or PPBR schedule grid: 5 columns, 49 rows, no headers (the grid paints
// row 0 and column 0 itself), rows 17 pixels high, and the context menu
// "Очистить".
class ScheduleGrid : public QTableView {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 17;

  // decimal_separator gives the program's separator at the moment a key is typed.
  ScheduleGrid(DayScheduleModel* model, std::function<char()> decimal_separator, QWidget* parent);

  DayScheduleModel* schedule() const { return model_; }
  QMenu* context_menu() const { return menu_; }
  // The menu command "Очистить".
  QAction* clear_action() const { return clear_action_; }

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  DayScheduleModel* model_;
  QMenu* menu_;
  QAction* clear_action_;
};

}  // namespace trelvo::ui
