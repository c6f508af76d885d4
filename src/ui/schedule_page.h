#pragma once

#include <QWidget>
#include <optional>

#include "core/schedule/day_schedule.h"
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
  // the date control shown or not. The cells and columns are redone only when
  // the day differs from the one shown, so a change elsewhere costs no re-fit.
  void Refresh();
  // Places the date control over cell (0,0), shows and focuses it.
  void ShowDateControl();
  void FitColumns();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CellSelected(const QModelIndex& index);
  void PlaceDateControl();
  // The width at which the date control shows the whole date in its font.
  int DateControlWidth() const;
  void DatePicked();

  Workstation& ws_;
  ScheduleKind kind_;
  DayScheduleModel* model_;
  ScheduleGrid* grid_;
  QDateEdit* date_control_;
  QWidget* calendar_popup_;  // the date control's calendar drop-down
  bool refreshing_ = false;
  std::optional<DaySchedule> shown_day_;  // the day as the grid last showed it
};

}  // namespace trelvo::ui
