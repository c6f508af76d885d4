/*
 * Compares the minute values a transfer would send with those the OIK holds. It also builds the
 * Russian summary line, with each noun matched to its count.
 */
#include "oik/oik_day_comparison.h"

#include <algorithm>
#include <cmath>

namespace trelvo {
namespace {

// The Russian form of a noun after a count: 1 минута, 2 минуты, 5 минут.
const char* CountForm(size_t count, const char* one, const char* few, const char* many) {
  const size_t tens = count % 100;
  const size_t last = count % 10;
  // 11 to 14 take the many form whatever the last digit: 11 минут, but 21 минута and 112 минут.
  if (tens >= 11 && tens <= 14) return many;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

}  // namespace

bool SameMinuteValue(float sent, float held) {
  // The margin is 0.001 or one millionth of the sent value, whichever is larger: a sent 5000
  // allows 0.005.
  const double margin = std::max(1e-3, 1e-6 * std::fabs(double{sent}));
  return std::fabs(double{sent} - held) <= margin;
}

std::vector<int> DifferingMinutes(const DayMinutes& sent, const DayMinutes& held) {
  std::vector<int> out;
  // Minutes run from 0 to kDayMinutes inclusive, so the end-of-day point is compared as well.
  for (int m = 0; m <= kDayMinutes; ++m) {
    if (!sent[m]) continue;
    if (!held[m] || !SameMinuteValue(*sent[m], *held[m])) out.push_back(m);
  }
  return out;
}

void Compare(SeriesComparison& series) {
  series.differing = DifferingMinutes(series.sent, series.held);
}

std::string ComparisonSummary(const std::vector<SeriesComparison>& series) {
  // An empty list gets its own line instead of reading as a match.
  if (series.empty()) return "Нет серий с адресом и значениями для сравнения";
  size_t minutes = 0;
  size_t differing_series = 0;
  for (const SeriesComparison& s : series) {
    minutes += s.differing.size();
    if (!s.differing.empty()) ++differing_series;
  }
  if (minutes == 0) return "Совпадает с ОИК";
  return std::string(CountForm(minutes, "Расходится ", "Расходятся ", "Расходятся ")) +
         std::to_string(minutes) + " " + CountForm(minutes, "минута", "минуты", "минут") + " в " +
         std::to_string(differing_series) + " " +
         CountForm(differing_series, "серии", "сериях", "сериях");
}

}  // namespace trelvo
