#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/schedule/day_schedule.h"
#include "core/workstation.h"
#include "oik/oik_emulator.h"
#include "oik/tit_address.h"
#include "support/workstation_fixture.h"

namespace trelvo::testing {

// A workstation at 15.03.2007 9:05 with the emulator on an in-memory store,
// one open connection, and the day 15.03.2007 on both grids. The series table
// holds no addresses until a test gives them.
class OikTest : public ::testing::Test {
 protected:
  OikTest() {
    for (auto& series : ws().options.series) series.address.clear();
    ws().options.server_name = "oik-server";
    ws().options.time_shift_index = 4;  // no shift
    for (ScheduleKind kind : {ScheduleKind::kPbr, ScheduleKind::kPpbr}) {
      ws().Day(kind).SetDateText("15.03.2007");
      ws().Day(kind).WriteTimeLabels();
      for (int c = 1; c <= 4; ++c) ws().Day(kind).Cell(c, 0) = "Серия " + std::to_string(c);
    }
  }

  Workstation& ws() { return *f_.ws; }
  TestOperator& op() { return f_.op; }
  TestClock& clock() { return f_.clock; }
  Sandbox& box() { return f_.box; }
  OikEmulator& oik() { return oik_; }

  int32_t Connect() {
    const int32_t id = oik_.tmcConnect("oik-server", kOikClientTag);
    EXPECT_GE(id, 0);
    return id;
  }

  // Fills the cells of one column: row -> text.
  void Fill(ScheduleKind kind, int column, const std::map<int, std::string>& cells) {
    for (const auto& [row, text] : cells) ws().Day(kind).Cell(column, row) = text;
  }

  // Minute of 15.03.2007 h:mm, as the store counts them.
  static int64_t Minute(int hour, int minute, int day = 15) {
    return DateTime{2007, 3, day, hour, minute, 0}.ToSeconds() / 60;
  }

  // What the store holds for an address over 14.03 … 16.03.
  std::map<int64_t, OikStore::MinuteValues> Curve(const std::string& address) {
    std::map<int64_t, OikStore::MinuteValues> out;
    for (const auto& row :
         oik_.Store().ReadRange(ParseTitAddress(address), Minute(0, 0, 14), Minute(23, 59, 16)))
      out[row.minute] = row;
    return out;
  }

  // The texts of the log lines, without their stamps.
  std::vector<std::string> LogTexts() {
    std::vector<std::string> out;
    const std::string log = box().ReadCp1251("trelvo.log");
    size_t start = 0;
    while (start < log.size()) {
      size_t end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      // "[dd.mm hh:nn] " is 14 characters; the empty line after a closing line stays empty.
      out.push_back(line.size() >= 14 && line[0] == '[' ? line.substr(14) : line);
      start = end + 2;
    }
    return out;
  }

 private:
  WorkstationFixture f_;
  OikEmulator oik_{":memory:", f_.clock};
};

}  // namespace trelvo::testing
