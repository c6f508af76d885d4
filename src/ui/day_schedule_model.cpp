/*
 * Shows one schedule kind's day as a fixed grid, reading every cell from the workstation's store
 * on each request instead of keeping a copy. Edits go through the cell-edit operation under
 * RunGuarded. Changes to the store made some other way reach the views only through Refresh.
 */
#include "ui/day_schedule_model.h"

#include "core/schedule/day_schedule.h"
#include "core/schedule/schedule_editing.h"
#include "core/window_rules/guarded_action.h"
#include "core/window_rules/key_rules.h"
#include "core/workstation.h"

namespace trelvo::ui {

DayScheduleModel::DayScheduleModel(Workstation& ws, ScheduleKind kind, QObject* parent)
    : QAbstractTableModel(parent), ws_(ws), kind_(kind) {}

int DayScheduleModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : DaySchedule::kShownRows;
}

int DayScheduleModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : DaySchedule::kColumns;
}

QVariant DayScheduleModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return QString::fromStdString(ws_.Day(kind_).Cell(index.column(), index.row()));
}

bool DayScheduleModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const std::string text = value.toString().toStdString();
  // Text equal to what the cell already holds is not an edit, so no operation runs and no
  // dataChanged is sent.
  if (text == ws_.Day(kind_).Cell(index.column(), index.row())) return false;
  // The new text is sent to EditScheduleCell instead of being written here; data then reads
  // whatever the store holds.
  RunGuarded(ws_.op(), [&] { EditScheduleCell(ws_, kind_, index.column(), index.row(), text); });
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags DayScheduleModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Only the cells IsScheduleValueCell accepts can be edited; the others are display only.
  if (IsScheduleValueCell(index.column(), index.row())) f |= Qt::ItemIsEditable;
  return f;
}

void DayScheduleModel::Refresh() {
  // Every shown cell is reported, because the model cannot tell which cells the store changed.
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

}  // namespace trelvo::ui
