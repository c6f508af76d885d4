/*
 * Paints and drives the schedule grid. The delegate draws row 0 and column 0 as framed labels,
 * shades odd rows and right-aligns values. The view plugs the schedule key filter into that
 * delegate, opens an editor as soon as the selected cell is clicked, and empties the selected
 * editable cells on Delete or Backspace. The filter calls the given function for the decimal
 * separator on every key, so a changed separator takes effect without rebuilding the grid.
 */
#include "ui/schedule_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "core/window_rules/key_rules.h"
#include "ui/day_schedule_model.h"

namespace trelvo::ui {

void ScheduleCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // The focused cell goes to the base delegate, so it keeps the style's focus colours and none of
  // the framing below.
  if (option.state & QStyle::State_HasFocus) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const int c = index.column();
  const int r = index.row();
  const QRect rect = option.rect;
  QColor text_colour = option.palette.color(QPalette::Text);
  painter->save();
  if (r == 0) {
    // Cell (0,0) passes both tests and gets frames on all sides.
    painter->fillRect(rect.adjusted(0, -1, 0, 1), kFrameColour);
    text_colour = kLabelTextColour;
  }
  if (c == 0) {
    painter->fillRect(rect.adjusted(-1, 0, 1, 0), kFrameColour);
    text_colour = kLabelTextColour;
  }
  const QColor background = r % 2 == 1 ? kOddRowColour : option.palette.color(QPalette::Base);
  // The background paints over the frame fill inside the cell. Row 0 keeps frame colour only in
  // the pixel above and below its rect, and column 0 only in its 1-pixel inner border. Rows 1, 3,
  // 5… are yellow.
  painter->fillRect(c == 0 ? rect.adjusted(1, 1, -1, -1) : rect, background);

  const QString text = index.data().toString();
  // The clip keeps long text from spilling into the neighbouring cells.
  painter->setClipRect(rect);
  painter->setPen(text_colour);
  painter->setFont(option.font);
  QRect text_rect = rect.adjusted(0, 2, 0, 0);
  // Only value cells (column ≥ 1, row ≥ 1) are right-aligned, 3 pixels in from the edge.
  if (c >= 1 && r >= 1) {
    text_rect.setRight(rect.right() - 3);
    painter->drawText(text_rect, Qt::AlignRight | Qt::AlignTop, text);
  } else {
    painter->drawText(text_rect, Qt::AlignHCenter | Qt::AlignTop, text);
  }
  painter->restore();
}

ScheduleGrid::ScheduleGrid(DayScheduleModel* model, std::function<char()> decimal_separator,
                           QWidget* parent)
    : QTableView(parent), model_(model) {
  setModel(model);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setItemDelegate(new ScheduleCellDelegate(
      [decimal_separator](const QModelIndex& index, char32_t key, const QString& text) {
        // The filter gets the cell's position, the key and the editor's current text.
        return FilterScheduleKey(index.column(), index.row(), key, text.toStdString(),
                                 decimal_separator());
      },
      this));

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("PopupMenu1"));
  clear_action_ = menu_->addAction(QStringLiteral("Очистить"));
  clear_action_->setObjectName(QStringLiteral("N1"));
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { menu_->popup(viewport()->mapToGlobal(pos)); });
}

bool ScheduleGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // A click on the selected cell opens its editor at once. Left to itself the
  // view waits the double-click interval first and drops the keys typed meanwhile.
  if (trigger == SelectedClicked) {
    if (!(model_->flags(index) & Qt::ItemIsEditable)) return false;
    // AllEditTriggers with no event makes the base view open the editor whatever triggers are set.
    return QTableView::edit(index, AllEditTriggers, nullptr);
  }
  return QTableView::edit(index, trigger, event);
}

void ScheduleGrid::keyPressEvent(QKeyEvent* event) {
  // Delete and Backspace clear the selected value cells, as in a spreadsheet:
  // an empty cell is a valid cell, and nobody should need F2 first to empty one.
  const bool clearing_key = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
  if (clearing_key && state() != EditingState &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
      // Label cells are skipped. The key is accepted even if nothing was cleared.
      if (model_->flags(index) & Qt::ItemIsEditable)
        model_->setData(index, QString(), Qt::EditRole);
    }
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace trelvo::ui
