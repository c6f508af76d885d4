#pragma once

// Timing for the benchmarks' figures: a measured run and its reference run
// alternate round by round, so that both see the same machine, and each figure
// is printed with the minimum and the median of its rounds and the ratio of
// the two runs for each.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace trelvo::bench {

// What the rounds measure: wall time (the default; work that waits for the
// disk) or the thread's CPU time (pure computation on a machine shared with
// other work, where wall time also counts the time others had the processor).
enum class Timer { kWall, kThreadCpu };
inline Timer g_timer = Timer::kWall;

inline double Now() {
  if (g_timer == Timer::kThreadCpu) {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds of one call.
template <typename Work>
double Seconds(Work&& work) {
  const double start = Now();
  work();
  return Now() - start;
}

struct Timing {
  std::vector<double> seconds;

  double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

// Runs each of the works once per round, in turn, the order reversed every
// other round so that none always follows the same one; returns their timings
// in the order given.
template <typename... Works>
std::vector<Timing> Interleaved(int rounds, Works&&... works) {
  const std::vector<std::function<void()>> all = {std::function<void()>(works)...};
  std::vector<Timing> timings(all.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < all.size(); ++k) {
      const size_t i = round % 2 == 0 ? k : all.size() - 1 - k;
      timings[i].seconds.push_back(Seconds(all[i]));
    }
  }
  return timings;
}

// How a ratio reads: the speed of the measured run over the reference's (more
// is better), or its time over the reference's (less is better).
enum class Ratio { kSpeed, kTime };

// One figure: "name: ratio min R median R (measured …, reference …) goal".
// per is the work of one run in units (lines, bytes …) for the per-unit times.
inline void PrintFigure(const std::string& name, const Timing& measured, const Timing& reference,
                        Ratio ratio, const std::string& goal = "", double per = 1,
                        const char* unit = "run") {
  auto r = [ratio](double m, double ref) { return ratio == Ratio::kSpeed ? ref / m : m / ref; };
  auto time = [per](double s) {
    const double t = s / per;
    char text[32];
    if (t >= 1) {
      std::snprintf(text, sizeof text, "%.3g s", t);
    } else if (t >= 1e-3) {
      std::snprintf(text, sizeof text, "%.3g ms", t * 1e3);
    } else if (t >= 1e-6) {
      std::snprintf(text, sizeof text, "%.3g us", t * 1e6);
    } else {
      std::snprintf(text, sizeof text, "%.3g ns", t * 1e9);
    }
    return std::string(text);
  };
  std::printf(
      "%-46s %s ratio min %.2fx median %.2fx  (measured %s / %s, reference %s / %s; "
      "min, %zu rounds)%s%s\n",
      (name + ":").c_str(), ratio == Ratio::kSpeed ? "speed" : "time ",
      r(measured.Min(), reference.Min()), r(measured.Median(), reference.Median()),
      time(measured.Min()).c_str(), unit, time(reference.Min()).c_str(), unit,
      measured.seconds.size(), goal.empty() ? "" : "  goal ", goal.c_str());
  std::fflush(stdout);
}

// A figure without a reference: min and median of its rounds.
inline void PrintTime(const std::string& name, const Timing& timing, double per = 1,
                      const char* unit = "run") {
  std::printf("%-46s min %.1f us / %s, median %.1f us / %s (%zu rounds)\n", (name + ":").c_str(),
              timing.Min() / per * 1e6, unit, timing.Median() / per * 1e6, unit,
              timing.seconds.size());
  std::fflush(stdout);
}

}  // namespace trelvo::bench
