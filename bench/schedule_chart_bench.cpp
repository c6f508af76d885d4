// The chart under a schedule grid: one paint of a whole day of 4 series, with
// and without what the OIK holds drawn over it, at the window's default size
// and at a large one, against the four 1441-point lines alone drawn minute by
// minute with the same pen into the same image (goal: below 1x: the chart
// draws each straight ramp as one segment, which pays for its axes, legend and
// shading); and the work of one edited cell, the column's minutes filled again.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/schedule/schedule_minutes.h"
#include "rounds.h"
#include "ui/schedule_chart.h"

namespace {

using namespace trelvo;
using namespace trelvo::bench;

DayPoints Points(int series) {
  DayPoints points;
  for (int row = 1; row <= DaySchedule::kEndOfDayRow; ++row)
    points[row] = static_cast<float>(300 + 40 * series + 120 * std::sin(row / 7.0 + series));
  return points;
}

void Compare(const char* name, const QSize& size, bool with_held, int rounds) {
  ui::ScheduleChart chart(nullptr);
  chart.resize(size);
  std::vector<ui::ScheduleChart::Held> held;
  for (int s = 0; s < ui::ScheduleChart::kSeries; ++s) {
    const DayMinutes minutes = FillDayMinutes(Points(s));
    chart.SetSeries(s, QStringLiteral("Серия %1").arg(s + 1), minutes);
    DayMinutes oik = minutes;
    std::vector<int> differing;
    for (int m = 600; m < 700; ++m) {
      *oik[m] += 25;
      differing.push_back(m);
    }
    held.push_back({s, oik, differing});
  }
  if (with_held) chart.SetHeld(held);
  QImage image(size, QImage::Format_RGB32);
  const auto paint_chart = [&] { chart.render(&image); };
  const auto bare_lines = [&] {
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int s = 0; s < ui::ScheduleChart::kSeries; ++s) {
      p.setPen(QPen(ui::ScheduleChart::SeriesColour(s), 2.0));
      QPolygonF line;
      const DayMinutes& minutes = chart.series_minutes(s);
      for (int m = 0; m <= kDayMinutes; ++m)
        line << QPointF(m * size.width() / double{kDayMinutes},
                        size.height() - (*minutes[m] - 100) * size.height() / 600.0);
      p.drawPolyline(line);
    }
  };
  const auto timings = Interleaved(rounds, paint_chart, bare_lines);
  PrintFigure(name, timings[0], timings[1], Ratio::kTime, "< 1x");
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  g_timer = Timer::kThreadCpu;
  std::printf("chart of a day, 4 series x 1441 minutes\n");
  Compare("chart paint 400x150 vs bare lines", {400, 150}, false, 41);
  Compare("chart paint 400x150 with OIK vs bare lines", {400, 150}, true, 41);
  Compare("chart paint 1200x400 with OIK vs bare lines", {1200, 400}, true, 21);

  const DayPoints points = Points(0);
  Timing fill;
  for (int round = 0; round < 41; ++round) {
    fill.seconds.push_back(Seconds([&] {
      for (int i = 0; i < 100; ++i) {
        volatile auto m = FillDayMinutes(points)[i];
        (void)m;
      }
    }));
  }
  PrintTime("minutes of one column filled again (an edit)", fill, 100, "column");
  return 0;
}
