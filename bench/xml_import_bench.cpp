// Time of a manual XML schedule import for 10 … 10 000 objects with a day of
// points each: the reader, the table lookup, the points and a saved day file
// per object. The files live in /dev/shm when there is one, so the figures
// show the program's own work rather than the disk's.
//
// Second argument: the import time shift. With 0 every object's points stay in
// one day; with 1 (the default setting) each object crosses midnight, so the
// day store switches days twice per object, and each switch writes the
// settings file, which holds the whole address table.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

std::string ScratchDirectory() {
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? "/dev/shm"
                                         : std::filesystem::temp_directory_path();
  std::string dir = (base / ("trelvo-import-bench-" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::remove_all(dir);
  trelvo::MakeDirectories(dir);
  return dir;
}

void BM_ImportXmlFile(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int time_shift = static_cast<int>(state.range(1));
  const std::string dir = ScratchDirectory();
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

  for (auto _ : state) {
    ws->flags.last_pbr_time = trelvo::kZeroDateTime;
    trelvo::ImportXmlFile(*ws, nullptr, file, false);
  }
  state.SetItemsProcessed(state.iterations() * objects);
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  ws.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ImportXmlFile)
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}})
    ->ArgNames({"objects", "shift"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
