// Prints the journal's log lines per second next to a bare open-append-close
// loop writing lines of the same length, and the time to write and read a day file.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/event_journal.h"
#include "core/operator.h"
#include "core/platform/clock.h"
#include "core/platform/codepage.h"
#include "core/schedule/day_file.h"
#include "quiet_operator.h"

namespace {

using trelvo::bench::QuietOperator;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / "trelvo-journal-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string log = (dir / "j.log").string();
  const std::string bare = (dir / "bare.log").string();
  constexpr int kLines = 20000;
  const std::string text = " Передано значений: 11520, адрес 12:3:45, объект Станция-1";

  trelvo::SystemClock clock;
  QuietOperator op;
  trelvo::EventJournal journal(log, clock, op);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLines; ++i) journal.WriteJournal(text);
  const double journal_s = Seconds(start);

  const std::string line =
      "[15.03 09:05] " + std::string(trelvo::Utf8ToCp1251(text).size(), 'x') + "\r\n";
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLines; ++i) {
    const int fd = ::open(bare.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (::write(fd, line.data(), line.size()) < 0) return 1;
    ::close(fd);
  }
  const double bare_s = Seconds(start);
  std::printf("journal: %.0f lines/s; bare open-append-close: %.0f lines/s; ratio %.2fx\n",
              kLines / journal_s, kLines / bare_s, journal_s / bare_s);

  trelvo::DaySchedule day;
  for (int c = 1; c <= 4; ++c) {
    for (int r = 1; r <= 48; ++r) day.Cell(c, r) = std::to_string(c * 1000 + r) + ",25";
  }
  constexpr int kRounds = 500;
  const std::string day_path = (dir / "15_03_2007(1).txt").string();
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) trelvo::WriteDayFile(day_path, day, "15.03.2007");
  const double write_s = Seconds(start);
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) trelvo::ReadDayFile(day_path, day, ',');
  const double read_s = Seconds(start);
  std::printf("day file: write %.1f us (atomic, flushed to disk), read %.1f us\n",
              write_s / kRounds * 1e6, read_s / kRounds * 1e6);
  std::filesystem::remove_all(dir);
  return 0;
}
