// The one assembly of the program without a window: importers registered by
// extension receive the new files of the watched directory, and the gateway's
// periodic work runs on the timers it was given.
#include "gateway/gateway_station.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/startup_shutdown.h"
#include "gateway/gateway_control.h"
#include "oik/oik_client.h"
#include "support/manual_timers.h"
#include "support/queued_main_thread.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using testing::ManualTimers;
using testing::QueuedMainThread;
using testing::WaitFor;
using testing::WorkstationFixture;

struct GatewayStationTest : ::testing::Test, WorkstationFixture {
  QueuedMainThread main_thread;
  ManualTimers timers;
  std::unique_ptr<GatewayStation> station;

  void SetUp() override {
    fs::create_directories(box.Path("in"));
    box.WriteCp1251("trelvo.ini",
                    "[Server]\nName=oik\n"
                    "[EMail]\nServer=mail\nLogin=user\nPassword=611 511 411\n"
                    "[Excel]\nCheck=1\n"
                    "[Import]\nMailCheck=0\nXML=1\nPath=" +
                        box.Path("in") + "\n");
    StartUp(*ws);
    ws->active_page = Page::kGateway;
    station = std::make_unique<GatewayStation>(*ws, main_thread, timers);
  }
  void TearDown() override { station.reset(); }
};

TEST_F(GatewayStationTest, AnImporterRegisteredAfterTheStartGetsTheFilesOfItsExtension) {
  ASSERT_TRUE(station->gateway().Start());
  std::vector<std::string> spreadsheets;
  station->RegisterImporter(".csv", [&](const std::string& path) { spreadsheets.push_back(path); });
  box.WriteFile("in/day.csv", "1;2\n");
  ASSERT_TRUE(WaitFor([&] {
    main_thread.RunPending();
    return !spreadsheets.empty();
  }));
  EXPECT_EQ(spreadsheets, std::vector<std::string>{box.Path("in/day.csv")});
  station->gateway().Stop();
}

// A spreadsheet dropped into the watched directory reaches the OIK and is deleted.
TEST_F(GatewayStationTest, ASpreadsheetFileIsImportedIntoTheOik) {
  ws->settings().ini().WriteString("Excel", "B5", "1:2:3;30");
  ASSERT_TRUE(station->gateway().Start());
  fs::copy_file(std::string(TRELVO_SOURCE_DIR) + "/tests/fixtures/spreadsheet/plan150307.xls",
                box.Path("plan150307.xls"));
  fs::rename(box.Path("plan150307.xls"), box.Path("in/plan150307.xls"));
  ASSERT_TRUE(WaitFor([&] {
    main_thread.RunPending();
    return !fs::exists(box.Path("in/plan150307.xls"));
  }));
  // 00:30 of the file's day plus the 1 h import shift holds the second value.
  EXPECT_FLOAT_EQ(
      station->oik().tmcAnalog(*ws->flags.gateway_connection, {1, 2, 3}, "15.03.2007 1:30:00"),
      100.5f);
  station->gateway().Stop();
}

TEST_F(GatewayStationTest, TheTimersGivenRunTheStationsPeriodicWork) {
  int polls = 0;
  const auto poll = station->timers().StartRepeating(60000, [&] { ++polls; });
  int once = 0;
  station->timers().StartOneShot(500, [&] { ++once; });
  timers.Advance(180000);
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(once, 1);
  station->timers().Cancel(poll);
  timers.Advance(600000);
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(timers.Active(), 0u);
}

}  // namespace
}  // namespace trelvo
