// The journal's log lines against a bare open-append-close loop writing lines
// of the same bytes, and the day file's atomic write and its read against a
// bare write (temporary file, flush to disk, rename) and a bare read of the same
// bytes. Measured and reference runs alternate round by round.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/event_journal.h"
#include "core/operator.h"
#include "core/platform/clock.h"
#include "core/platform/codepage.h"
#include "core/platform/file_io.h"
#include "core/schedule/day_file.h"
#include "quiet_operator.h"
#include "rounds.h"
#include "scratch.h"

namespace {

using namespace trelvo::bench;

// Each round writes kLines lines through the journal and the same count through the bare loop. The
// bare file is opened with O_APPEND and never truncated, so it keeps growing across all rounds.
void Journal(const ScratchDirectory& dir) {
  constexpr int kLines = 2000;
  constexpr int kRounds = 15;
  const std::string log = dir / "j.log";
  const std::string bare = dir / "bare.log";
  const std::string text = " Передано значений: 11520, адрес 12:3:45, объект Станция-1";
  trelvo::SystemClock clock;
  QuietOperator op;
  trelvo::EventJournal journal(log, clock, op);
  // The same bytes as the journal writes: stamp, the text in Windows-1251, CR LF.
  const std::string line =
      trelvo::FormatLogStamp(clock.Now()) + trelvo::Utf8ToCp1251(text) + "\r\n";
  // Interleaved flips the order of the two works every other round. With Ratio::kSpeed the figure
  // is reference time over journal time, so the ">= 0.8x" goal asks the journal to reach at least
  // 80% of the bare loop's speed.
  const auto timings = Interleaved(
      kRounds,
      [&] {
        for (int i = 0; i < kLines; ++i) journal.WriteJournal(text);
      },
      [&] {
        for (int i = 0; i < kLines; ++i) {
          // The file is reopened for every line, so each iteration pays an open and a close as
          // well as the write. Any failed open or write aborts, so a broken run prints no figure.
          const int fd = ::open(bare.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
          if (fd < 0 || ::write(fd, line.data(), line.size()) < 0) std::abort();
          ::close(fd);
        }
      });
  PrintFigure("journal vs bare open-append-close", timings[0], timings[1], Ratio::kSpeed, ">= 0.8x",
              kLines, "line");
}

// The four columns and 48 rows get texts such as "1001,25" for column 1, row 1 (c * 1000 + r, then
// ",25").
void DayFile(const ScratchDirectory& dir) {
  trelvo::DaySchedule day;
  for (int c = 1; c <= 4; ++c) {
    for (int r = 1; r <= 48; ++r) day.Cell(c, r) = std::to_string(c * 1000 + r) + ",25";
  }
  constexpr int kFiles = 20;
  constexpr int kRounds = 11;
  const std::string path = dir / "15_03_2007(1).txt";
  const std::string bare = dir / "bare.txt";
  // The file is written once before timing so that bytes holds exactly what WriteDayFile produces.
  // The reference then writes that same copy.
  trelvo::WriteDayFile(path, day, "15.03.2007");
  const std::string bytes = trelvo::ReadFileBytes(path);
  const auto writes = Interleaved(
      kRounds,
      [&] {
        for (int i = 0; i < kFiles; ++i) trelvo::WriteDayFile(path, day, "15.03.2007");
      },
      [&] {
        for (int i = 0; i < kFiles; ++i) {
          // The reference writes to bare + ".tmp", syncs it and renames it over bare. This also
          // leaves bare present for the read loop below.
          const std::string temporary = bare + ".tmp";
          const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
          if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) < 0 || ::fsync(fd) != 0)
            std::abort();
          ::close(fd);
          if (::rename(temporary.c_str(), bare.c_str()) != 0) std::abort();
        }
      });
  PrintFigure("day file write vs bare write+fsync+rename", writes[0], writes[1], Ratio::kTime, "",
              kFiles, "file");
  constexpr int kReads = 2000;
  const auto reads = Interleaved(
      kRounds,
      [&] {
        // This reads back into the same day object that was written, with ',' as the separator.
        for (int i = 0; i < kReads; ++i) trelvo::ReadDayFile(path, day, ',');
      },
      [&] {
        char buffer[8192];
        for (int i = 0; i < kReads; ++i) {
          const int fd = ::open(bare.c_str(), O_RDONLY | O_CLOEXEC);
          // One read of at most sizeof buffer bytes per open; the bytes read are not looked at.
          if (fd < 0 || ::read(fd, buffer, sizeof buffer) < 0) std::abort();
          ::close(fd);
        }
      });
  PrintFigure("day file read vs bare open-read-close", reads[0], reads[1], Ratio::kTime, "", kReads,
              "file");
}

}  // namespace

int main() {
  // The scratch directory lives through both benchmarks and is removed when main returns.
  const ScratchDirectory dir("trelvo-journal-bench");
  Journal(dir);
  DayFile(dir);
  return 0;
}
