/*
 * Tests GatewayControl over a workstation, an OikEmulator, a queued main thread and a set of
 * importers keyed by extension. Start checks the import settings and the OIK server name, locks
 * the import directory, connects to the OIK and starts watching; each refusal shows its own
 * message and leaves the gateway stopped. ToggleGateway stops a running gateway and starts a
 * stopped one, and the running state is recorded so that a restarted program can bring the gateway
 * back. A record beside the settings file makes a file that was being handled be handed over once
 * more, but not a third time. The import directory can also be read from an external ini file.
 */
#include "gateway/gateway_control.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/errors.h"
#include "core/platform/directory_lock.h"
#include "core/startup_shutdown.h"
#include "gateway/import_path_ini.h"
#include "oik/oik_emulator.h"
#include "support/queued_main_thread.h"
#include "support/workstation_fixture.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using testing::QueuedMainThread;
using testing::WorkstationFixture;

struct GatewayTest : ::testing::Test, WorkstationFixture {
  // The emulator keeps its data in the sandbox and shares the fixture's clock.
  OikEmulator oik{box.Path("trelvo.oik.sqlite"), clock};
  QueuedMainThread main_thread;
  NewFileImporters importers;
  std::unique_ptr<GatewayControl> gateway;
  int settings_dialogs = 0;

  void SetUp() override {
    // MailCheck=0 and an existing "in" directory let Start succeed on these defaults, so each test
    // breaks only what it checks.
    box.WriteCp1251("trelvo.ini",
                    "[Server]\nName=oik\n"
                    "[EMail]\nServer=mail\nLogin=user\nPassword=611 511 411\n"
                    "[Import]\nMailCheck=0\nPath=" +
                        box.Path("in") + "\n");
    fs::create_directories(box.Path("in"));
    StartUp(*ws);
    ws->active_page = Page::kGateway;
    // The gateway is built in its own method so that the restart test can rebuild it after
    // Restart.
    MakeGateway();
  }
  void MakeGateway() {
    gateway = std::make_unique<GatewayControl>(*ws, oik, main_thread, importers);
    // A counter stands in for the import settings dialog, so a test can see how often Start opens
    // it.
    gateway->open_import_settings = [this] { ++settings_dialogs; };
  }
};

TEST_F(GatewayTest, EachCheckRefusesTheStartWithItsMessage) {
  struct Case {
    bool file_check;
    bool mail_check;
    std::string path;
    std::string server;
    std::string message;
  };
  // Each case breaks one condition: both import ways off, an empty path, a path that does not
  // exist, or an empty server name.
  const Case cases[] = {
      {false, false, box.Path("in"), "oik", "Все способы импорта отключены!"},
      {true, false, "", "oik", "Не указана директории импорта!"},
      {true, false, box.Path("none"), "oik", "Указанной директории импорта не существует!"},
      {true, false, box.Path("in"), "", "Не задано имя сервера ОИК!"},
  };
  for (const Case& c : cases) {
    op.questions.clear();
    op.messages.clear();
    ws->import_settings.file_check = c.file_check;
    ws->import_settings.mail_check = c.mail_check;
    ws->import_settings.path = c.path;
    ws->options.server_name = c.server;
    // OK is queued for whatever dialog the refusal shows. A refusal may come as a plain message or
    // as a question, so both lists are searched.
    op.Answer(DialogButton::kOk);
    EXPECT_FALSE(gateway->Start()) << c.message;
    std::vector<std::string> shown = op.messages;
    for (const auto& q : op.questions) shown.push_back(q.text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), c.message), shown.end()) << c.message;
    EXPECT_FALSE(ws->flags.gateway_running);
    EXPECT_FALSE(gateway->watch().Watching());
  }
  // Exactly one of the four refusals opens the import settings dialog.
  EXPECT_EQ(settings_dialogs, 1);
}

TEST_F(GatewayTest, StartsAndStopsWithItsJournalLines) {
  // A successful start sets the running flag and the connection, starts the watch and writes the
  // status text and a journal line. The series names are set, while the grid heading keeps its own
  // text.
  ASSERT_TRUE(gateway->Start());
  EXPECT_TRUE(ws->flags.gateway_running);
  ASSERT_TRUE(ws->flags.gateway_connection.has_value());
  EXPECT_TRUE(gateway->watch().Watching());
  EXPECT_EQ(ws->journal().StatusText(), "Соединение установлено");
  EXPECT_NE(ws->journal().PaneLines(JournalPane::kMemOut).back().find("Соединение установлено"),
            std::string::npos);
  EXPECT_EQ(ws->options.series[0].name, "Минимум");
  EXPECT_EQ(ws->options.series[2].name, "Максимум");
  EXPECT_EQ(ws->Day(ScheduleKind::kPbr).Cell(1, 0), "График 1");  // headings stay
  EXPECT_TRUE(op.questions.empty());

  // On a running gateway, ToggleGateway stops it: the connection and the status text are cleared,
  // and the stop goes to both the journal and the log file.
  gateway->ToggleGateway();
  EXPECT_FALSE(ws->flags.gateway_running);
  EXPECT_FALSE(ws->flags.gateway_connection.has_value());
  EXPECT_FALSE(gateway->watch().Watching());
  EXPECT_EQ(ws->journal().StatusText(), "");
  EXPECT_NE(ws->journal().PaneLines(JournalPane::kMemOut).back().find("Соединение завершено"),
            std::string::npos);
  const std::string log = box.ReadCp1251("trelvo.log");
  EXPECT_NE(log.find("] Соединение установлено"), std::string::npos);
  EXPECT_NE(log.find("] Соединение завершено"), std::string::npos);
}

// A second copy of the program (the service and a window, say) must not
// import the same directory's files too: the directory is locked while a
// gateway serves it, and the lock goes with the gateway's stop.
TEST_F(GatewayTest, OneGatewayServesAnImportDirectory) {
  // A second DirectoryLock on the same directory stands for another copy of the program holding
  // it.
  DirectoryLock other_copy;
  ASSERT_TRUE(other_copy.Take(box.Path("in")));
  op.Answer(DialogButton::kOk);
  EXPECT_FALSE(gateway->Start());
  ASSERT_EQ(op.questions.size(), 1u);
  EXPECT_EQ(op.questions[0].text,
            "Директорию импорта уже обслуживает шлюз другой копии программы!");
  EXPECT_FALSE(ws->flags.gateway_running);
  EXPECT_FALSE(ws->flags.gateway_connection.has_value());
  EXPECT_FALSE(gateway->watch().Watching());

  other_copy.Release();
  ASSERT_TRUE(gateway->Start());
  // While the gateway runs it holds the lock, so another Take fails; the stop releases it.
  EXPECT_FALSE(other_copy.Take(box.Path("in")));
  gateway->ToggleGateway();
  EXPECT_TRUE(other_copy.Take(box.Path("in")));
}

TEST_F(GatewayTest, IncompleteMailSettingsWarnButTheStartGoesOn) {
  // An empty login only warns with an error-type dialog; Start still returns true.
  ws->settings().WriteText("EMail", "Login", "");
  op.Answer(DialogButton::kOk);
  ASSERT_TRUE(gateway->Start());
  ASSERT_EQ(op.questions.size(), 1u);
  EXPECT_EQ(op.questions[0].text, "Неверные параметры соединения с почтовым сервером!");
  EXPECT_EQ(op.questions[0].type, DialogType::kError);
}

TEST_F(GatewayTest, OikFailuresAreStoppingErrorsAndLeaveTheGatewayStopped) {
  // Connection refusals make Start throw a StoppingError with the message shown, instead of
  // returning false.
  oik.RefuseConnections(53);
  try {
    gateway->Start();
    ADD_FAILURE() << "no error";
  } catch (const StoppingError& e) {
    EXPECT_STREQ(e.what(), "Не удалось соединиться с сервером ОИК");
  }
  // Faults are cleared first, so the second failure comes only from the unanswered time requests.
  // Either way the gateway stays stopped.
  oik.ClearFaults();
  oik.LeaveTimeRequestsUnanswered();
  EXPECT_THROW(gateway->Start(), StoppingError);
  EXPECT_FALSE(ws->flags.gateway_running);
  EXPECT_FALSE(gateway->watch().Watching());
}

TEST_F(GatewayTest, ComesBackUpAfterARestartWhenItRanAtExit) {
  // Saving the window properties while the gateway runs records that it ran, and the gateway is
  // destroyed before Restart.
  ASSERT_TRUE(gateway->Start());
  SaveWindowProperties(*ws);
  gateway.reset();
  Restart();
  StartUp(*ws);
  MakeGateway();
  ASSERT_TRUE(GatewayRanAtLastExit(*ws));
  gateway->ToggleGateway();
  EXPECT_TRUE(ws->flags.gateway_running);
}

TEST_F(GatewayTest, RecordsThatItRunsWhenItStartsAndWhenTheOperatorStopsIt) {
  ASSERT_TRUE(gateway->Start());
  // The record is written at start, cleared by the operator's stop, and kept when a running
  // gateway is destroyed.
  EXPECT_TRUE(GatewayRanAtLastExit(*ws));  // a program killed now brings it back
  gateway->ToggleGateway();
  EXPECT_FALSE(GatewayRanAtLastExit(*ws));
  gateway->ToggleGateway();
  gateway.reset();  // the program ends with the gateway running
  EXPECT_TRUE(GatewayRanAtLastExit(*ws));
}

TEST_F(GatewayTest, AFileLeftUnfinishedIsHandedOverAgainButNotAThirdTime) {
  ws->import_settings.xml = true;
  std::vector<std::string> imported;
  importers.Register(".xml", [&](const std::string& path) {
    imported.push_back(path);
    return ImportOutcome::kLoaded;
  });
  const std::string file = box.WriteFile("in/sub/a.xml", "<PBR/>");
  const std::string record = box.Path("trelvo.import");
  // What a program killed while it handled the file left beside the settings file.
  box.WriteFile("trelvo.import", file + "\n1\n");
  ASSERT_TRUE(gateway->Start());
  // The file is not handed over inside Start but queued on the main thread, so it arrives only
  // when pending work runs. The record is then removed.
  EXPECT_TRUE(imported.empty());  // handed over after the start
  main_thread.RunPending();
  EXPECT_EQ(imported, std::vector<std::string>{file});
  EXPECT_FALSE(fs::exists(record));
  // The gateway is stopped so that the next Start reads the new record.
  gateway->Stop();

  // Killed twice while handling it: the file may be what kills the program.
  box.WriteFile("trelvo.import", file + "\n2\n");
  ASSERT_TRUE(gateway->Start());
  main_thread.RunPending();
  EXPECT_EQ(imported.size(), 1u);
  EXPECT_FALSE(fs::exists(record));
  EXPECT_NE(ws->journal().PaneLines(JournalPane::kMemIn).back().find("не загружается снова"),
            std::string::npos);
}

TEST_F(GatewayTest, ImportPathFromAnExternalIniFile) {
  struct Case {
    std::string ini_text;
    std::string expected;  // "" when an error is expected
    std::string error;
  };
  const std::string d = box.Path("ext");
  // Each case traces one rule. The key is matched without regard to case and its quotes are
  // removed. The last path part is dropped as a file name, so "…/in" gives d + "/" while "…/one/"
  // stays. Backslashes become slashes, and a relative path comes out under the sandbox. A single
  // missing level is created, but two missing levels fail. An empty file, a missing key and an
  // empty quoted value are errors.
  const Case cases[] = {
      {"[x]\nPATH_EXTENDED_PBR_XML=\"" + d + "/in/pbr.xml\"\n", d + "/in/", ""},
      {"path_extended_pbr_xml=" + d + "/in\n", d + "/", ""},
      {"a=1\npath_extended_pbr_xml=" + d + "/one/\n", d + "/one/", ""},
      {"", "", "Ini-файл не содержит информации!"},
      {"\n\n", "", "Параметр(path_extended_pbr_xml) не найден!"},
      {"path_extended_pbr_xml=rel\\f.xml\n", box.Path("rel/"), ""},
      {"other=1\n", "", "Параметр(path_extended_pbr_xml) не найден!"},
      {"path_extended_pbr_xml=\"\"\n", "", "Параметр(path_extended_pbr_xml) не найден!"},
      {"path_extended_pbr_xml=" + d + "/two/levels/f.xml\n", "",
       "Невозможно создать директорию " + d + "/two/levels/"},
  };
  fs::create_directories(d);
  for (const Case& c : cases) {
    const std::string ini = box.WriteCp1251("ext.ini", c.ini_text);
    if (c.error.empty()) {
      EXPECT_EQ(ReadImportPathFromIni(ini), c.expected);
      // Each returned directory exists afterwards, including those the reader had to create.
      EXPECT_TRUE(fs::is_directory(c.expected));
    } else {
      try {
        ReadImportPathFromIni(ini);
        ADD_FAILURE() << c.ini_text;
      } catch (const StoppingError& e) {
        EXPECT_EQ(e.what(), c.error);
      }
    }
  }
  // An empty file name gives an empty path without an error, while a named file that is missing
  // throws.
  EXPECT_EQ(ReadImportPathFromIni(""), "");
  EXPECT_THROW(ReadImportPathFromIni(box.Path("missing.ini")), StoppingError);

  // The gateway takes its directory from there without changing [Import] Path.
  box.WriteCp1251("ext.ini", "path_extended_pbr_xml=" + d + "/in/pbr.xml\n");
  // With the external ini enabled, Start takes the import directory from it into the settings in
  // memory, while [Import] Path in the file keeps its old value.
  ws->import_settings.check = true;
  ws->import_settings.ini = box.Path("ext.ini");
  ASSERT_TRUE(gateway->Start());
  EXPECT_EQ(ws->import_settings.path, d + "/in/");
  EXPECT_EQ(ws->settings().ReadText("Import", "Path"), box.Path("in"));
}

}  // namespace
}  // namespace trelvo
