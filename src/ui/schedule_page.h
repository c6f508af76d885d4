#pragma once

#include <QWidget>

#include "core/schedule/schedule_kind.h"

class QDateEdit;

namespace trelvo {
class Workstation;
}

namespace trelvo::ui {

class DayScheduleModel;
class ScheduleGrid;

// The PBR or PPBR page: the kind's schedule grid and its date control, which
// shows over cell (0,0) only while a date is being picked.
class SchedulePage : public QWidget {
  Q_OBJECT

 public:
  SchedulePage(Workstation& ws, ScheduleKind kind, QWidget* parent);

  ScheduleGrid* grid() const { return grid_; }
  QDateEdit* date_control() const { return date_control_; }

  // Shows what the workstation holds now: cells with fitted columns, the date,
  // the date control shown or not.
  void Refresh();
  // Places the date control over cell (0,0), shows and focuses it.
  void ShowDateControl();
  void FitColumns();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CellSelected(const QModelIndex& index);
  void PlaceDateControl();
  void DatePicked();

  Workstation& ws_;
  ScheduleKind kind_;
  DayScheduleModel* model_;
  ScheduleGrid* grid_;
  QDateEdit* date_control_;
  bool refreshing_ = false;
};

}  // namespace trelvo::ui
