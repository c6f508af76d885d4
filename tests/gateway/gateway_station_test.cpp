// The one assembly of the program without a window: importers registered by
// extension receive the new files of the watched directory, and the gateway's
// periodic work runs on the timers it was given.
#include "gateway/gateway_station.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/schedule/tit_address_table.h"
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
  station->RegisterImporter(".csv", [&](const std::string& path) {
    spreadsheets.push_back(path);
    return ImportOutcome::kLoaded;
  });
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

// Every file of the watched directory ends up in the status, however its handling
// went; a file counts once among the errors, however many of its values failed.
TEST_F(GatewayStationTest, TheStatusTellsHowTheLastFileEndedAndCountsEachBadFileOnce) {
  TitAddressTable(ws->settings().ini())
      .WriteTableAddr(
          {TableAddrEntry::Split("Станция-1;101;1:1:1;1:1:2;1:1:3;1:2:1;1:2:2;1:2:3;")});
  ws->settings().ini().WriteString("Excel", "B5", "1:2:3;30");
  ws->settings().ini().WriteString("Excel", "B3", "1:2:4;30");  // an empty row: 48 failed values
  int changes = 0;
  station->status().Subscribe([&] { ++changes; });
  ASSERT_TRUE(station->gateway().Start());
  const std::string source = TRELVO_SOURCE_DIR;
  struct Case {
    const char* name;
    std::string copy_of;  // empty: a named pipe
    ImportOutcome outcome;
    int errors;
  };
  const Case cases[] = {
      {"plan.xml", source + "/examples/pbr-sample.xml", ImportOutcome::kLoaded, 0},
      {"other.xml", box.WriteFile("other.xml", "<Other/>"), ImportOutcome::kNotLoaded, 1},
      {"pipe.xml", "", ImportOutcome::kNotLoaded, 2},
      {"plan150307.xls", source + "/tests/fixtures/spreadsheet/plan150307.xls",
       ImportOutcome::kLoadedWithErrors, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = changes;
    if (c.copy_of.empty()) {
      ASSERT_EQ(::mkfifo(box.Path(std::string("in/") + c.name).c_str(), 0600), 0);
    } else {
      fs::copy_file(c.copy_of, box.Path("copy"), fs::copy_options::overwrite_existing);
      fs::rename(box.Path("copy"), box.Path(std::string("in/") + c.name));
    }
    ASSERT_TRUE(WaitFor([&] {
      main_thread.RunPending();
      return changes > before;
    }));
    ASSERT_TRUE(station->status().last_file());
    EXPECT_EQ(station->status().last_file()->name, c.name);
    EXPECT_EQ(station->status().last_file()->outcome, c.outcome);
    EXPECT_EQ(station->status().errors(), c.errors);
  }
  EXPECT_EQ(GatewayStatusLines(station->status(), clock.Now(), StatusTextStyle::kTooltip),
            (std::vector<std::string>{
                "Последний файл: plan150307.xls, 15.03.2007 9:05 — загружен с ошибками",
                "Ошибок с запуска: 3"}));

  // The import directory going missing comes first and counts once; it leaves
  // the status when the directory is back.
  const auto pump_until_missing = [&](bool missing) {
    return WaitFor([&] {
      main_thread.RunPending();
      return station->status().directory_missing_since().has_value() == missing;
    });
  };
  fs::remove_all(box.Path("in"));
  ASSERT_TRUE(pump_until_missing(true));
  const auto lines = GatewayStatusLines(station->status(), clock.Now(), StatusTextStyle::kTooltip);
  EXPECT_EQ(lines.front(), "Директория импорта недоступна с 9:05");
  EXPECT_EQ(lines.back(), "Ошибок с запуска: 4");
  fs::create_directories(box.Path("in"));
  ASSERT_TRUE(pump_until_missing(false));
  EXPECT_EQ(station->status().errors(), 4);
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
