// The transfer of one PPBR day of 4 series (about 11 500 puts) through the OIK
// emulator against a bare loop of the same puts into the same emulator (goal:
// within 1.2x, so that the transfer adds little beyond the OIK's own cost), with
// an in-memory store and with the store on disk; rounds alternate the two.
#include <cstdio>
#include <string>
#include <vector>

#include "core/operator.h"
#include "core/platform/clock.h"
#include "core/workstation.h"
#include "oik/oik_emulator.h"
#include "oik/send_schedule_to_oik.h"
#include "quiet_operator.h"
#include "recording_client.h"
#include "rounds.h"
#include "scratch.h"

namespace {

using namespace trelvo;
using namespace trelvo::bench;

void Transfer(Workstation& ws, OikClient& client, int32_t id) {
  SendScheduleToOik(ws, client, false, id, ws.Day(ScheduleKind::kPpbr), ScheduleKind::kPpbr,
                    TransferSource::kEditorSource, 0);
}

void Compare(const char* name, Workstation& ws, OikEmulator& oik, const std::vector<Put>& puts,
             int rounds) {
  const int32_t id = oik.tmcConnect("bench", kOikClientTag);
  const auto timings = Interleaved(
      rounds, [&] { Transfer(ws, oik, id); }, [&] { RepeatPuts(oik, id, puts); });
  PrintFigure(name, timings[0], timings[1], Ratio::kTime, "<= 1.2x",
              static_cast<double>(PutCount(puts)), "put");
  oik.tmcDisconnect(id);
}

}  // namespace

int main() {
  const ScratchDirectory dir("trelvo-oik-bench");
  SystemClock clock;
  QuietOperator op;
  Workstation ws(InstallationPaths::FromSettingsFile(dir / "trelvo", dir / "trelvo.ini"), clock,
                 op);
  // Today's PPBR day, four series with every row filled: past minutes go in as
  // stored values, later ones as forecasts, each twice (PPBR and its PBR duplicate).
  DaySchedule& day = ws.Day(ScheduleKind::kPpbr);
  day.SetDateText(FormatDate(clock.Now()));
  day.WriteTimeLabels();
  for (int c = 1; c <= 4; ++c) {
    ws.options.series[c - 1].address = "10:" + std::to_string(c) + ":1";
    ws.options.series[c + 3].address = "20:" + std::to_string(c) + ":1";
    for (int r = 1; r <= 49; ++r) day.Cell(c, r) = std::to_string(100 * c + r % 7) + ",5";
  }

  OikEmulator memory(":memory:", clock);
  RecordingClient recorder(memory);
  Transfer(ws, recorder, memory.tmcConnect("bench", kOikClientTag));
  std::printf("PPBR day, 4 series, %zu puts\n", PutCount(recorder.puts));
  // In memory the work is pure computation: the thread's CPU time is steadier on a busy machine.
  g_timer = Timer::kThreadCpu;
  Compare("transfer vs bare puts, store in memory", ws, memory, recorder.puts, 21);
  g_timer = Timer::kWall;
  OikEmulator disk(dir / "trelvo.oik.sqlite", clock);
  Compare("transfer vs bare puts, store on disk", ws, disk, recorder.puts, 15);
  return 0;
}
