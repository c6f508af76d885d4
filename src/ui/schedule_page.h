#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/schedule/day_schedule.h"
#include "core/schedule/schedule_kind.h"
#include "oik/oik_day_comparison.h"

class QDateEdit;
class QLabel;
class QSplitter;
class QToolButton;

namespace trelvo {
class Workstation;
}

namespace trelvo::ui {

class DayScheduleModel;
class ScheduleChart;
class ScheduleGrid;

// Reads the kind's day back from the OIK ("Что в ОИК"); throws the program's errors.
using OikDayReader = std::function<std::vector<SeriesComparison>(ScheduleKind)>;

// The PBR or PPBR page: the kind's schedule grid and its date control, which
// shows over cell (0,0) only while a date is being picked; under the grid the
// chart of the day, shown or hidden by "График", and "Что в ОИК", which draws
// what the OIK holds over it.
class SchedulePage : public QWidget {
  Q_OBJECT

 public:
  SchedulePage(Workstation& ws, ScheduleKind kind, QWidget* parent);

  ScheduleGrid* grid() const { return grid_; }
  QDateEdit* date_control() const { return date_control_; }
  ScheduleChart* chart() const { return chart_; }
  QToolButton* chart_toggle() const { return chart_toggle_; }
  QToolButton* oik_button() const { return oik_button_; }
  QLabel* oik_summary() const { return oik_summary_; }

  void SetOikReader(OikDayReader reader) { oik_reader_ = std::move(reader); }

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
  void ApplyChartShown();
  // Gives the chart the series whose cells changed since it last drew them,
  // and compares them again with what the OIK held when it was read.
  void UpdateChart();
  void ChartToggled(bool shown);
  void OikToggled(bool on);
  void ShowComparison();
  void DropComparison();

  Workstation& ws_;
  ScheduleKind kind_;
  DayScheduleModel* model_;
  ScheduleGrid* grid_;
  QDateEdit* date_control_;
  QWidget* calendar_popup_;  // the date control's calendar drop-down
  bool refreshing_ = false;
  std::optional<DaySchedule> shown_day_;  // the day as the grid last showed it

  QSplitter* splitter_;
  ScheduleChart* chart_;
  QToolButton* chart_toggle_;
  QToolButton* oik_button_;
  QLabel* oik_summary_;
  OikDayReader oik_reader_;
  bool chart_sized_ = false;
  // Each column's cells as the chart last drew them, with the separator they were read with.
  std::array<std::optional<std::array<std::string, DaySchedule::kRows>>, 5> charted_;
  char charted_separator_ = 0;
  // What the OIK held when "Что в ОИК" read it, for the date and time shift then.
  std::vector<SeriesComparison> comparison_;
  std::string compared_date_;
  int compared_shift_ = 0;
};

}  // namespace trelvo::ui
