#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "core/schedule/schedule_minutes.h"

namespace trelvo::ui {

// The chart under a schedule grid, painted by hand: the minute curve of each
// series of the day (as the transfer fills it, gaps left open), an hour axis
// 0…24, a value axis with a few round ticks and a legend. Over it, when given,
// what the OIK holds for the same minutes, with the minutes that differ shaded.
class ScheduleChart : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSeries = 4;

  explicit ScheduleChart(QWidget* parent);

  // Series i (0…3): its name in the legend and its minutes.
  void SetSeries(int index, const QString& name, const DayMinutes& minutes);
  const DayMinutes& series_minutes(int index) const { return series_[index].minutes; }

  // What the OIK holds for series i, and the minutes that differ from it.
  struct Held {
    int index = 0;
    DayMinutes minutes;
    std::vector<int> differing;
  };
  void SetHeld(std::vector<Held> held);
  void ClearHeld();
  bool showing_held() const { return !held_.empty(); }

  static QColor SeriesColour(int index);
  // The line a pointer over the chart shows: the minute and each series' value
  // there, with the OIK's where it was read.
  QString MinuteText(int minute) const;
  QSize sizeHint() const override { return {400, 170}; }
  QSize minimumSizeHint() const override { return {200, 110}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  struct Series {
    QString name;
    DayMinutes minutes;
    bool empty = true;
  };
  // The value range over everything drawn, widened to round ticks.
  struct ValueAxis {
    double low = 0;
    double high = 1;
    double step = 1;
  };
  ValueAxis ComputeValueAxis() const;
  void RecomputeDiffering();

  std::array<Series, kSeries> series_;
  std::vector<Held> held_;
  std::vector<bool> differing_;  // per minute, over every series
  QRect plot_;                   // where the last paint put the plot
};

}  // namespace trelvo::ui
