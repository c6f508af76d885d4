#pragma once

#include <QAbstractTableModel>

#include "core/schedule/schedule_kind.h"

namespace trelvo {
class Workstation;
}

namespace trelvo::ui {

// One kind's day schedule as the 5 × 49 cells its grid shows (the hidden row
// 49 is not part of it). Edits go to the workstation's cell-edit operation;
// Refresh tells the grid that the store changed under it (day switch, import).
class DayScheduleModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  DayScheduleModel(Workstation& ws, ScheduleKind kind, QObject* parent);

  ScheduleKind kind() const { return kind_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void Refresh();

 private:
  Workstation& ws_;
  ScheduleKind kind_;
};

}  // namespace trelvo::ui
