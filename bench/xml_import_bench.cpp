// Time of a manual XML schedule import for 10 … 10 000 objects with a day of
// points each: the reader, the table lookup, the points and the saved day
// files. The files live on the disk the program uses, so each saved day costs
// its flush to disk; the growth exponent of the time over the number of
// objects is printed at the end (1 is linear growth).
//
// Second argument: the import time shift. With 0 every object's points stay in
// one day; with 1 (the default setting) each object crosses midnight, so the
// day store switches days twice per object. The settings keys those switches
// change are written once per file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_scratch.h"
#include "core/operator.h"
#include "core/platform/clock.h"
#include "core/platform/file_io.h"
#include "core/schedule/tit_address_table.h"
#include "core/startup_shutdown.h"
#include "core/workstation.h"
#include "import/xml/xml_schedule_import.h"
#include "quiet_operator.h"
#include "schedule_xml.h"

namespace {

using trelvo::bench::QuietOperator;

// The shortest time of one import, by (shift, objects).
std::map<std::pair<int, int>, double>& Fastest() {
  static std::map<std::pair<int, int>, double> seconds;
  return seconds;
}

void BM_ImportXmlFile(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int time_shift = static_cast<int>(state.range(1));
  trelvo::bench::ScratchDirectory scratch("import");
  const std::string& dir = scratch.dir();
  trelvo::SystemClock clock;
  QuietOperator op;
  const auto paths =
      trelvo::InstallationPaths::FromSettingsFile(dir + "trelvo", dir + "trelvo.ini");
  trelvo::WriteFileAtomically(paths.settings,
                              "[CurrentDate]\r\ndate1=15.03.2007\r\ndate2=15.03.2007\r\n");
  auto ws = std::make_unique<trelvo::Workstation>(paths, clock, op);
  trelvo::StartUp(*ws);
  ws->import_settings.time_shift = time_shift;
  std::vector<trelvo::TableAddrEntry> entries;
  for (int i = 0; i < objects; ++i) {
    entries.push_back(trelvo::TableAddrEntry::Split(trelvo::bench::ObjectName(i)));
  }
  trelvo::TitAddressTable(ws->settings().ini()).WriteTableAddr(entries);
  const std::string file = dir + "schedule.xml";
  trelvo::WriteFileAtomically(file, trelvo::bench::ScheduleXml(objects, 48));

  double& fastest = Fastest().try_emplace({time_shift, objects}, 1e300).first->second;
  for (auto _ : state) {
    ws->flags.last_pbr_time = trelvo::kZeroDateTime;
    const auto start = std::chrono::steady_clock::now();
    trelvo::ImportXmlFile(*ws, nullptr, file, false);
    fastest = std::min(
        fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * objects);
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  ws.reset();
}
BENCHMARK(BM_ImportXmlFile)
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}})
    ->ArgNames({"objects", "shift"})
    ->UseRealTime()  // the flushes to disk are the time the program spends
    ->Unit(benchmark::kMillisecond);

// The slope of log(time) over log(objects) by least squares.
double GrowthExponent(const std::vector<std::pair<double, double>>& points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [objects, seconds] : points) {
    const double x = std::log(objects), y = std::log(seconds);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double n = static_cast<double>(points.size());
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void PrintGrowth() {
  for (const int shift : {0, 1}) {
    std::vector<std::pair<double, double>> points;
    for (const auto& [key, seconds] : Fastest()) {
      if (key.first == shift) points.emplace_back(key.second, seconds);
    }
    if (points.size() < 2) continue;
    const auto& [last_objects, last_seconds] = points.back();
    const auto& [before_objects, before_seconds] = points[points.size() - 2];
    std::printf(
        "import growth, %s: exponent %.2f over %.0f…%.0f objects, %.2f over the last step "
        "(%.0f -> %.0f objects: %.3f s -> %.3f s, %.2f ms per object)\n",
        shift ? "every object crossing midnight" : "no midnight crossing", GrowthExponent(points),
        points.front().first, last_objects,
        std::log(last_seconds / before_seconds) / std::log(last_objects / before_objects),
        before_objects, last_objects, before_seconds, last_seconds,
        1000.0 * last_seconds / last_objects);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintGrowth();
  return 0;
}
