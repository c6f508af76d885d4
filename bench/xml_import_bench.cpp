// The XML schedule import, with its files on the disk the program uses:
// - end to end: an automatic import of a file of 100 objects, a day of points
//   each, that stores, reports and sends every day into the OIK emulator, against
//   a bare loop of the same puts into the same store;
// - growth: a manual import of 10 … N objects (N the first argument, default
//   1000; 10000 for the full range), without and with midnight crossings (import
//   time shift 0 and 1; with 1 each object's day switches twice), with the
//   growth exponent of the time between sizes (1 is linear, 2 quadratic).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "oik/oik_emulator.h"
#include "quiet_operator.h"
#include "recording_client.h"
#include "rounds.h"
#include "schedule_xml.h"
#include "scratch.h"

namespace {

using namespace trelvo;
using namespace trelvo::bench;

// An installation with a table of the given number of objects.
struct Installation {
  Installation(const ScratchDirectory& scratch, const std::string& name, int objects,
               int time_shift)
      : dir(scratch / name + "/"), xml(dir + "schedule.xml") {
    MakeDirectories(dir);
    const auto paths = InstallationPaths::FromSettingsFile(dir + "trelvo", dir + "trelvo.ini");
    WriteFileAtomically(paths.settings,
                        "[CurrentDate]\r\ndate1=15.03.2007\r\ndate2=15.03.2007\r\n");
    ws = std::make_unique<Workstation>(paths, clock, op);
    StartUp(*ws);
    ws->import_settings.time_shift = time_shift;
    std::vector<TableAddrEntry> entries;
    for (int i = 0; i < objects; ++i) {
      const std::string n = std::to_string(i + 1);
      entries.push_back(TableAddrEntry::Split(ObjectName(i) + ";" + n + ";1:" + n + ":1;1:" + n +
                                              ":2;1:" + n + ":3;2:" + n + ":1;2:" + n +
                                              ":2;2:" + n + ":3;"));
    }
    TitAddressTable(ws->settings().ini()).WriteTableAddr(entries);
    bytes = ScheduleXml(objects, 48);
  }

  // One import of the file, as the watcher (automatic) or "Открыть…" makes it.
  void Import(OikClient* client, bool automatic) {
    ws->flags.last_pbr_time = kZeroDateTime;
    ImportXmlFile(*ws, client, xml, automatic);
  }

  std::string dir;
  std::string xml;
  std::string bytes;
  SystemClock clock;
  QuietOperator op;
  std::unique_ptr<Workstation> ws;
};

void EndToEnd(const ScratchDirectory& scratch) {
  constexpr int kObjects = 100;
  Installation in(scratch, "end-to-end", kObjects, 0);
  OikEmulator oik(in.dir + "trelvo.oik.sqlite", in.clock);
  const int32_t id = oik.tmcConnect("bench", kOikClientTag);
  in.ws->flags.gateway_connection = id;
  in.ws->flags.gateway_running = true;
  RecordingClient recorder(oik);
  WriteFileAtomically(in.xml, in.bytes);
  in.Import(&recorder, true);
  // The file is deleted after each import: written again outside the timed part.
  Timing import;
  const auto timings = Interleaved(
      7,
      [&] {
    WriteFileAtomically(in.xml, in.bytes);
        import.seconds.push_back(Seconds([&] { in.Import(&oik, true); }));
},
      [&] {
  RepeatPuts(oik, id, recorder.puts); });
std::printf("automatic import of %d objects, %zu puts\n", kObjects, PutCount(recorder.puts));
PrintFigure("XML import end to end vs bare puts", import, timings[1], Ratio::kTime, "",
            static_cast<double>(kObjects), "object");
oik.tmcDisconnect(id);
}

void Growth(const ScratchDirectory& scratch, int max_objects, int time_shift) {
  std::vector<int> sizes;
  for (int n = 10; n <= max_objects; n *= 10) sizes.push_back(n);
  std::vector<double> times;
  std::printf(
      "%-46s",
      (std::string("XML import growth, time shift ") + std::to_string(time_shift) + ":").c_str());
  for (int n : sizes) {
    Installation in(scratch, "growth-" + std::to_string(n) + "-" + std::to_string(time_shift), n,
                    time_shift);
    WriteFileAtomically(in.xml, in.bytes);
    // Small sizes take milliseconds: more rounds, so that their minimum means something.
    const int rounds = std::clamp(1000 / n, 3, 50);
    Timing timing;
    for (int r = 0; r < rounds; ++r)
      timing.seconds.push_back(Seconds([&] { in.Import(nullptr, false); }));
    times.push_back(timing.Min());
    std::printf(" %d: %.3g s (median %.3g s);", n, timing.Min(), timing.Median());
    std::fflush(stdout);
  }
  std::printf("\n%-46s", "  growth exponent between sizes (min times):");
  for (size_t i = 1; i < times.size(); ++i) {
    std::printf(" %d→%d: %.2f;", sizes[i - 1], sizes[i],
                std::log(times[i] / times[i - 1]) / std::log(double(sizes[i]) / sizes[i - 1]));
  }
  // Least squares over all sizes, in log-log.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    const double x = std::log(double(sizes[i]));
    const double y = std::log(times[i]);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double k = static_cast<double>(times.size());
  if (times.size() > 1) std::printf(" fit %.2f;", (k * sxy - sx * sy) / (k * sxx - sx * sx));
  std::printf(" goal 1 (linear)\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int max_objects = argc > 1 ? std::atoi(argv[1]) : 1000;
  const ScratchDirectory scratch("trelvo-import-bench");
  EndToEnd(scratch);
  Growth(scratch, max_objects, 0);
  Growth(scratch, max_objects, 1);
  return 0;
}
