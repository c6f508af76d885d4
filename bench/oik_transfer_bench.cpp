// Prints the time to send one PPBR day of 4 series (about 11 500 puts) through
// the OIK emulator with an in-memory store, its ratio to a bare loop of the
// same puts into the same emulator (goal: within 1.2x, so that the transfer
// adds little beyond the OIK's own cost), and the emulator's puts per second
// on disk.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/operator.h"
#include "core/platform/clock.h"
#include "core/workstation.h"
#include "oik/oik_emulator.h"
#include "oik/send_schedule_to_oik.h"
#include "quiet_operator.h"

namespace {

using namespace trelvo;

using trelvo::bench::QuietOperator;

// One put as the transfer made it.
struct Put {
  bool stored;
  TitAddress address;
  Utime time;
  float value;
  std::string text;
};

// Passes every call on and writes down the puts, so the bare loop can repeat them.
class RecordingClient : public OikClient {
 public:
  explicit RecordingClient(OikClient& inner) : inner_(inner) {}
  void cfsSetUser(std::string_view l, std::string_view p) override { inner_.cfsSetUser(l, p); }
  Utime uxtime() override { return inner_.uxtime(); }
  int32_t tmcConnect(std::string_view s, std::string_view t) override {
    return inner_.tmcConnect(s, t);
  }
  int16_t tmcSystemTime(int32_t id, std::string* t) override { return inner_.tmcSystemTime(id, t); }
  void tmcDisconnect(int32_t id) override { inner_.tmcDisconnect(id); }
  float tmcAnalog(int32_t id, const TitAddress& a, std::string_view t) override {
    return inner_.tmcAnalog(id, a, t);
  }
  int16_t tmcSetAnalog(int32_t id, const TitAddress& a, float v, std::string_view t) override {
    puts.push_back({true, a, 0, v, std::string(t)});
    return inner_.tmcSetAnalog(id, a, v, t);
  }
  int32_t tmcPerspPutAnalogs(int32_t id, Utime time, std::span<const TitAddress> a,
                             std::span<const float> v) override {
    puts.push_back({false, a[0], time, v[0], {}});
    return inner_.tmcPerspPutAnalogs(id, time, a, v);
  }
  int16_t tmcTakeRetroTit(int32_t id, const TitAddress& a, Utime s, uint16_t c, uint32_t st,
                          std::span<RetroRecord> r) override {
    return inner_.tmcTakeRetroTit(id, a, s, c, st, r);
  }
  uint32_t tmcGetLastError() override { return inner_.tmcGetLastError(); }
  Utime String2Utime(std::string_view t) override { return inner_.String2Utime(t); }
  std::string Utime2Str(Utime t) override { return inner_.Utime2Str(t); }
  bool CommitPuts(int32_t id) override { return inner_.CommitPuts(id); }

  std::vector<Put> puts;

 private:
  OikClient& inner_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Transfer(Workstation& ws, OikClient& client, int32_t id) {
  const auto start = std::chrono::steady_clock::now();
  SendScheduleToOik(ws, client, false, id, ws.Day(ScheduleKind::kPpbr), ScheduleKind::kPpbr,
                    TransferSource::kEditorSource, 0);
  return Seconds(start);
}

double BarePuts(OikEmulator& oik, int32_t id, const std::vector<Put>& puts) {
  const auto start = std::chrono::steady_clock::now();
  for (const Put& p : puts) {
    if (p.stored)
      oik.tmcSetAnalog(id, p.address, p.value, p.text);
    else
      oik.tmcPerspPutAnalogs(id, p.time, {&p.address, 1}, {&p.value, 1});
  }
  oik.CommitPuts(id);
  return Seconds(start);
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / "trelvo-oik-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SystemClock clock;
  QuietOperator op;
  Workstation ws(
      InstallationPaths::FromSettingsFile((dir / "trelvo").string(), (dir / "trelvo.ini").string()),
      clock, op);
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
  const int32_t id = memory.tmcConnect("bench", kOikClientTag);
  RecordingClient recorder(memory);
  Transfer(ws, recorder, id);
  const std::vector<Put>& puts = recorder.puts;

  constexpr int kRounds = 21;
  std::vector<double> transfer_s, bare_s;
  for (int i = 0; i < kRounds; ++i) {  // interleaved, so both see the same machine
    transfer_s.push_back(Transfer(ws, memory, id));
    bare_s.push_back(BarePuts(memory, id, puts));
  }
  const double transfer = Median(transfer_s);
  const double bare = Median(bare_s);
  std::printf("PPBR day, 4 series, %zu puts, in-memory store (median of %d):\n", puts.size(),
              kRounds);
  std::printf("  transfer  %.2f ms (%.2f us/put)\n", transfer * 1e3, transfer / puts.size() * 1e6);
  std::printf("  bare puts %.2f ms (%.2f us/put)\n", bare * 1e3, bare / puts.size() * 1e6);
  std::printf("  ratio     %.2fx (goal: within 1.2x)\n", transfer / bare);

  OikEmulator disk((dir / "trelvo.oik.sqlite").string(), clock);
  const int32_t disk_id = disk.tmcConnect("bench", kOikClientTag);
  constexpr int kDiskRounds = 7;
  std::vector<double> disk_bare_s, disk_transfer_s;
  for (int i = 0; i < kDiskRounds; ++i) {
    disk_bare_s.push_back(BarePuts(disk, disk_id, puts));
    disk_transfer_s.push_back(Transfer(ws, disk, disk_id));
  }
  std::printf("store on disk (WAL, median of %d):\n", kDiskRounds);
  std::printf("  emulator  %.0f puts/s\n", puts.size() / Median(disk_bare_s));
  std::printf("  transfer  %.2f ms for the day\n", Median(disk_transfer_s) * 1e3);
  disk.tmcDisconnect(disk_id);
  memory.tmcDisconnect(id);
  std::filesystem::remove_all(dir);
  return 0;
}
