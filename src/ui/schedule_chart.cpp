// A painter of our own rather than Qt Charts: the chart is a few polylines and
// labels, which QPainter draws crisply at any size without another library to
// load at start-up, and the minute curve with its gaps maps onto it directly.
#include "ui/schedule_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace trelvo::ui {
namespace {

const QColor kBackground(255, 255, 255);
const QColor kGridColour(226, 226, 226);
const QColor kAxisColour(120, 120, 120);
const QColor kTextColour(70, 70, 70);
const QColor kHeldColour(30, 30, 30);
const QColor kDifferColour(215, 25, 25);
const QColor kDifferBand(215, 25, 25, 45);
// Labelled hour ticks fall at 0, 3, 6 … 24.
constexpr int kHourStep = 3;  // hours between labelled ticks
// The number of value steps the axis aims for; RoundStep may give a few more or fewer.
constexpr int kValueTicks = 4;

// A step of 1, 2, 2.5 or 5 times a power of ten near range / ticks.
double RoundStep(double range, int ticks) {
  const double raw = range / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / power;
  // Examples: for a range of 37 and 4 ticks, raw is 9.25, power is 1 and norm is 9.25, which
  // rounds up to a step of 10. For a range of 0.9, raw is 0.225, power is 0.1 and norm is 2.25,
  // giving a step of 0.25.
  const double factor = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 2.5 ? 2.5 : norm <= 5 ? 5 : 10;
  return factor * power;
}

// A tick value with as many decimals as the step needs and the decimal comma.
QString TickText(double value, double step) {
  // Decimals are ceil(-log10(step)), clamped to 0..6: a step of 10 gives 0 and a step of 0.5 gives
  // 1. The 1e-9 keeps a step of 0.1 at one decimal despite the floating-point error in log10.
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
  // A value within rounding error of zero is snapped to 0, so it does not print as "-0".
  if (std::fabs(value) < step * 1e-6) value = 0;
  return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Runs of consecutive minutes for which `has` holds, as [first, last] pairs.
template <typename Has>
std::vector<std::pair<int, int>> Runs(Has has) {
  std::vector<std::pair<int, int>> runs;
  // Minutes run from 0 through kDayMinutes inclusive. For example, if has holds for 3, 4, 5 and 9,
  // the runs are [3,5] and [9,9].
  for (int m = 0; m <= kDayMinutes; ++m) {
    if (!has(m)) continue;
    int last = m;
    while (last < kDayMinutes && has(last + 1)) ++last;
    runs.emplace_back(m, last);
    // The loop's ++m then skips last + 1, which is already known not to hold.
    m = last;
  }
  return runs;
}

// The points of a line with those dropped that a straight segment passes within
// `tolerance` pixels of, vertically: a day's ramps are straight between their
// half-hour points, so a curve of 1441 minutes draws as a few dozen segments.
// Each segment runs from its first point to the last point whose slope still
// lies in the band every point between them allows.
QPolygonF Simplified(const QPolygonF& points, double tolerance) {
  // With two points or fewer there is nothing to drop.
  if (points.size() <= 2) return points;
  QPolygonF out;
  out << points.front();
  QPointF anchor = points.front();
  double low = -HUGE_VAL;
  double high = HUGE_VAL;
  for (qsizetype i = 1; i < points.size(); ++i) {
    const QPointF& p = points[i];
    double dx = p.x() - anchor.x();
    // Points come in order of increasing x, so dx from the anchor is positive.
    const double slope = (p.y() - anchor.y()) / dx;
    // When this point's slope leaves the band, the previous point becomes a kept vertex and the
    // band is reset from it.
    if (slope < low || slope > high) {
      anchor = points[i - 1];
      out << anchor;
      low = -HUGE_VAL;
      high = HUGE_VAL;
      dx = p.x() - anchor.x();
    }
    // Each point narrows the band to the slopes whose line from the anchor passes within tolerance
    // of it, above or below.
    low = std::max(low, (p.y() - tolerance - anchor.y()) / dx);
    high = std::min(high, (p.y() + tolerance - anchor.y()) / dx);
  }
  out << points.back();
  return out;
}

}  // namespace

// differing_ holds one flag for each minute from 0 through kDayMinutes.
ScheduleChart::ScheduleChart(QWidget* parent) : QWidget(parent), differing_(kDayMinutes + 1) {
  setObjectName(QStringLiteral("ScheduleChart"));
  // paintEvent fills the whole rectangle first, so Qt need not clear the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Mouse tracking makes mouseMoveEvent fire with no button pressed, for the minute tooltip.
  setMouseTracking(true);
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.9);
  setFont(small);
}

QColor ScheduleChart::SeriesColour(int index) {
  static const QColor colours[kSeries] = {
      {31, 100, 180}, {230, 120, 10}, {40, 150, 60}, {150, 80, 180}};
  // The index wraps modulo kSeries.
  return colours[index % kSeries];
}

void ScheduleChart::SetSeries(int index, const QString& name, const DayMinutes& minutes) {
  Series& s = series_[index];
  s.name = name;
  s.minutes = minutes;
  // A series with no values is left out of the curves, the legend and the tooltip.
  s.empty =
      std::none_of(minutes.begin(), minutes.end(), [](const auto& v) { return v.has_value(); });
  update();
}

void ScheduleChart::SetHeld(std::vector<Held> held) {
  held_ = std::move(held);
  RecomputeDiffering();
  update();
}

void ScheduleChart::ClearHeld() {
  // Clearing when nothing is held skips the recompute and the repaint.
  if (held_.empty()) return;
  held_.clear();
  RecomputeDiffering();
  update();
}

void ScheduleChart::RecomputeDiffering() {
  // The flags are rebuilt from scratch as the union of every held entry's differing minutes.
  std::fill(differing_.begin(), differing_.end(), false);
  for (const Held& h : held_) {
    for (int m : h.differing) differing_[m] = true;
  }
}

ScheduleChart::ValueAxis ScheduleChart::ComputeValueAxis() const {
  double low = HUGE_VAL;
  double high = -HUGE_VAL;
  const auto take = [&](const DayMinutes& minutes) {
    for (const auto& v : minutes) {
      if (!v) continue;
      low = std::min(low, double{*v});
      high = std::max(high, double{*v});
    }
  };
  for (const Series& s : series_) take(s.minutes);
  for (const Held& h : held_) take(h.minutes);
  // low > high only when no value was found, and then the axis keeps ValueAxis's defaults.
  if (low > high) return {};
  if (high - low < 1e-9) {
    // A flat line is padded by 10% of its value, at least 1. For example, all values 50 gives
    // 45..55 and a step of RoundStep(10, 4) = 2.5, and all zeros gives -1..1 with a step of 0.5.
    const double pad = std::max(1.0, std::fabs(low) * 0.1);
    low -= pad;
    high += pad;
  }
  ValueAxis axis;
  axis.step = RoundStep(high - low, kValueTicks);
  // The bounds are rounded outward to multiples of the step, so every tick falls on a round value.
  axis.low = std::floor(low / axis.step) * axis.step;
  axis.high = std::ceil(high / axis.step) * axis.step;
  return axis;
}

void ScheduleChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBackground);
  const QFontMetrics fm(font());
  const ValueAxis axis = ComputeValueAxis();
  const int ticks = static_cast<int>(std::lround((axis.high - axis.low) / axis.step));

  int label_width = 0;
  for (int i = 0; i <= ticks; ++i)
    label_width =
        std::max(label_width, fm.horizontalAdvance(TickText(axis.low + i * axis.step, axis.step)));
  const int legend_height = fm.height() + 4;
  // Room is left for the value labels plus 8 pixels on the left, 10 pixels on the right, the
  // legend above and the hour labels below.
  const QRect plot(label_width + 8, legend_height + 2, width() - label_width - 8 - 10,
                   height() - legend_height - 2 - fm.height() - 5);
  // Stored so that mouseMoveEvent maps x to a minute with the same rectangle.
  plot_ = plot;
  // When the plot is too small, only the background is painted.
  if (plot.width() < 20 || plot.height() < 20) return;

  const auto x_of = [&](double minute) {
    return plot.left() + minute * plot.width() / kDayMinutes;
  };
  const auto y_of = [&](double value) {
    return plot.bottom() - (value - axis.low) * plot.height() / (axis.high - axis.low);
  };

  // Grid, ticks and labels.
  p.setPen(kGridColour);
  for (int h = 0; h <= 24; ++h) {
    // Inner grid lines fall every kHourStep hours; the plot frame draws the two edges.
    if (h % kHourStep == 0 && h > 0 && h < 24)
      p.drawLine(QPointF(x_of(h * 60), plot.top()), QPointF(x_of(h * 60), plot.bottom()));
  }
  for (int i = 1; i < ticks; ++i) {
    const double y = y_of(axis.low + i * axis.step);
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
  p.setPen(kTextColour);
  for (int i = 0; i <= ticks; ++i) {
    const double y = y_of(axis.low + i * axis.step);
    const QRectF box(0, y - fm.height() / 2.0, label_width + 4, fm.height());
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
               TickText(axis.low + i * axis.step, axis.step));
  }
  for (int h = 0; h <= 24; ++h) {
    const double x = x_of(h * 60);
    p.setPen(kAxisColour);
    // Every hour gets a 2-pixel tick, and labelled hours get 4.
    p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + (h % kHourStep ? 2 : 4)));
    if (h % kHourStep) continue;
    p.setPen(kTextColour);
    const QString text = QString::number(h);
    p.drawText(QRectF(x - 20, plot.bottom() + 4, 40, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               text);
  }

  // The minutes where the OIK differs, shaded across the plot.
  p.setRenderHint(QPainter::Antialiasing, true);
  const auto differing_runs = Runs([this](int m) { return bool(differing_[m]); });
  for (const auto& [first, last] : differing_runs) {
    const double left = x_of(first - 0.5);
    // The band runs from half a minute before the first minute to half a minute after the last,
    // and is at least 2 pixels wide so a lone minute shows.
    const double right = std::max(x_of(last + 0.5), left + 2.0);
    p.fillRect(QRectF(left, plot.top(), right - left, plot.height()), kDifferBand);
  }

  // The curves: each run of filled minutes as one line, a lone point as a dot.
  const auto draw_curve = [&](const DayMinutes& minutes, const auto& keep, const QPen& pen) {
    p.setPen(pen);
    p.setBrush(pen.color());
    // Only minutes that have a value and pass keep are joined, so a missing minute breaks the
    // line.
    for (const auto& [first, last] : Runs([&](int m) { return minutes[m] && keep(m); })) {
      if (first == last) {
        p.drawEllipse(QPointF(x_of(first), y_of(*minutes[first])), pen.widthF() + 0.8,
                      pen.widthF() + 0.8);
        continue;
      }
      QPolygonF line;
      line.reserve(last - first + 1);
      for (int m = first; m <= last; ++m) line << QPointF(x_of(m), y_of(*minutes[m]));
      // A quarter-pixel tolerance drops points without any visible change to the curve.
      p.drawPolyline(Simplified(line, 0.25));
    }
    p.setBrush(Qt::NoBrush);
  };
  const auto everywhere = [](int) { return true; };
  bool any = false;
  for (int i = 0; i < kSeries; ++i) {
    if (series_[i].empty) continue;
    any = true;
    draw_curve(series_[i].minutes, everywhere,
               QPen(SeriesColour(i), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
  // Each held curve is drawn twice: dashed over the whole day, then solid red over the minutes
  // where it differs.
  for (const Held& h : held_) {
    QPen held_pen(kHeldColour, 1.0, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin);
    held_pen.setDashPattern({2, 3});
    draw_curve(h.minutes, everywhere, held_pen);
    draw_curve(
        h.minutes, [this](int m) { return bool(differing_[m]); },
        QPen(kDifferColour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
  p.setRenderHint(QPainter::Antialiasing, false);

  p.setPen(kAxisColour);
  p.drawRect(plot);
  if (!any) {
    p.setPen(kTextColour);
    p.drawText(plot, Qt::AlignCenter, QStringLiteral("Нет значений"));
  }

  // The legend along the top.
  int x = plot.left();
  const int y = legend_height / 2 + 1;
  const auto legend_item = [&](const QString& text, const auto& swatch) {
    const int text_width = fm.horizontalAdvance(text);
    // An item that does not fit is skipped without moving x, so a later, shorter item may still be
    // drawn.
    if (x + 18 + text_width > width()) return;
    swatch(QRect(x, y - 4, 14, 8));
    p.setPen(kTextColour);
    p.drawText(QRect(x + 17, 0, text_width + 2, legend_height), Qt::AlignLeft | Qt::AlignVCenter,
               text);
    x += 17 + text_width + 9;
  };
  for (int i = 0; i < kSeries; ++i) {
    if (series_[i].empty) continue;
    legend_item(series_[i].name, [&](const QRect& r) {
      p.setPen(QPen(SeriesColour(i), 2.5));
      p.drawLine(r.left(), y, r.right(), y);
    });
  }
  if (!held_.empty()) {
    legend_item(QStringLiteral("ОИК"), [&](const QRect& r) {
      QPen pen(kHeldColour, 1.0);
      pen.setDashPattern({2, 3});
      p.setPen(pen);
      p.drawLine(r.left(), y, r.right(), y);
    });
    if (!differing_runs.empty()) {
      legend_item(QStringLiteral("расходится"), [&](const QRect& r) {
        p.fillRect(r, kDifferBand);
        p.setPen(QPen(kDifferColour, 2.0));
        p.drawLine(r.left(), y, r.right(), y);
      });
    }
  }
}

QString ScheduleChart::MinuteText(int minute) const {
  // Three decimals with the trailing zeros, and then the point, removed, and a decimal comma: 12.5
  // becomes "12,5" and 3 becomes "3".
  const auto value_text = [](float v) {
    return QString::number(v, 'f', 3)
        .remove(QRegularExpression(QStringLiteral("\\.?0+$")))
        .replace(QLatin1Char('.'), QLatin1Char(','));
  };
  QString text = QStringLiteral("%1:%2").arg(minute / 60).arg(minute % 60, 2, 10, QLatin1Char('0'));
  for (int i = 0; i < kSeries; ++i) {
    if (series_[i].empty) continue;
    const auto& v = series_[i].minutes[minute];
    text +=
        QStringLiteral("\n%1: %2").arg(series_[i].name, v ? value_text(*v) : QStringLiteral("-"));
    // Held values are matched to a series by index and appended after that series' value.
    for (const Held& h : held_) {
      if (h.index != i) continue;
      const auto& held = h.minutes[minute];
      text += QStringLiteral(", в ОИК %1").arg(held ? value_text(*held) : QStringLiteral("нет"));
    }
  }
  return text;
}

void ScheduleChart::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  // Four extra pixels on each side let the first and last minutes be hovered at the frame's edges.
  if (!plot_.adjusted(-4, 0, 4, 0).contains(at.toPoint())) {
    QToolTip::hideText();
    return;
  }
  // Maps x to the nearest minute and clamps it to 0..kDayMinutes.
  const int minute = std::clamp(
      static_cast<int>(std::lround((at.x() - plot_.left()) * kDayMinutes / plot_.width())), 0,
      kDayMinutes);
  QToolTip::showText(event->globalPosition().toPoint(), MinuteText(minute), this);
}

}  // namespace trelvo::ui
