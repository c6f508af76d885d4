/*
 * Builds the station's parts in a fixed order: the OIK emulator, the importers by extension, the
 * status that hears every importer outcome and every loss of the directory, the mail poll that
 * reports to that status, and the gateway control over the client, the importers and the mail
 * poll. The button methods forward to the control or to free functions given the workstation and
 * the client. ApplyImportSettings stores the settings and, while the gateway runs, restarts the
 * directory watch. TestMailServer turns a POP3 failure into false and a journal line.
 */
#include "gateway/gateway_station.h"

#include <algorithm>

#include "core/platform/file_io.h"
#include "core/workstation.h"
#include "gateway/gateway_control.h"
#include "gateway/mail/mail_poll.h"
#include "import/spreadsheet/spreadsheet_import.h"
#include "import/xml/xml_schedule_import.h"
#include "oik/manual_transfer.h"
#include "oik/oik_emulator.h"

namespace trelvo {

GatewayStation::GatewayStation(Workstation& ws, MainThread& main_thread, Timers& timers)
    : ws_(ws),
      timers_(timers),
      oik_(std::make_unique<OikEmulator>(ws.paths().oik_store, ws.clock())),
      status_(ws.clock()) {
  RegisterImporter(".xml", [this](const std::string& path) {
    return ImportXmlFile(ws_, oik_.get(), path, true);
  });
  for (const char* extension : {".xlsx", ".xls", ".csv"}) {
    // extension points to a string literal, which has static storage, so the lambda keeps a valid
    // pointer after this loop ends.
    RegisterImporter(extension, [this, extension](const std::string& path) {
      return ImportSpreadsheetFile(ws_, *oik_, path, extension);
    });
  }
  importers_.SetOutcomeListener([this](const std::string& file_name, ImportOutcome outcome) {
    status_.FileHandled(file_name, outcome);
  });
  importers_.SetDirectoryMissingListener(
      [this](bool missing) { status_.ImportDirectoryMissing(missing); });
  mail_poll_ = std::make_unique<MailPoll>(ws, timers, *oik_);
  mail_poll_->set_listener(&status_);
  // Made after the importers and the mail poll it is handed; being the header's last member, it is
  // also destroyed first.
  gateway_ = std::make_unique<GatewayControl>(ws, *oik_, main_thread, importers_);
  gateway_->set_mail_poll(mail_poll_.get());
  gateway_->open_import_settings = [this] { ShowImportSettings(); };
}

GatewayStation::~GatewayStation() = default;

void GatewayStation::RegisterImporter(const std::string& extension, FileImporter importer) {
  importers_.Register(extension, std::move(importer));
}

void GatewayStation::SendShownDay() { SendShownDayToOik(ws_, *oik_); }

void GatewayStation::ToggleGateway() { gateway_->ToggleGateway(); }

void GatewayStation::OpenXmlFile() { BitBtn7Click(ws_); }

void GatewayStation::ShowImportSettings() {
  if (import_settings_dialog) {
    import_settings_dialog();
    return;
  }
  ws_.op().ShowMessage("Свойства импорта задаются в файле настроек " + ws_.paths().settings +
                       ": разделы [Import], [Excel] и [EMail].");
}

}  // namespace trelvo

namespace trelvo {
namespace {

constexpr int kMailTestTimeoutMs = 10000;

}  // namespace

void GatewayStation::ApplyImportSettings(const ImportConfiguration& configuration) {
  WriteImportConfiguration(ws_.settings(), configuration);
  ws_.import_settings = configuration.import;
  // With the gateway stopped, nothing is watched, so the new settings are only stored.
  if (!ws_.flags.gateway_running) return;
  // The mail timer keeps its interval until the next start; the watcher follows at once.
  DirectoryWatch& watch = gateway_->watch();
  watch.StopDirectoryWatch();
  // The watcher is stopped in every case and started again on the new path, after a 500 ms pause
  // on the workstation's clock, only when file import is on; with it off the directory stays
  // unwatched.
  if (ws_.import_settings.file_check) {
    ws_.clock().SleepMs(500);
    watch.StartDirectoryWatch(WithTrailingSlash(ws_.import_settings.path), false);
  }
}

bool GatewayStation::TestMailServer(const std::string& server, const std::string& login,
                                    const std::string& password) {
  // The wait is the smaller of the poll's timeout and 10000 ms: a poll timeout of 30000 gives
  // 10000, one of 5000 gives 5000.
  try {
    // The operator waits in front of the dialog: a shorter wait than the poll's.
    TestMailConnection(MailSettings{server, login, password, ""}, ws_.clock(),
                       std::min(mail_poll_->timeout_ms(), kMailTestTimeoutMs));
    return true;
  } catch (const Pop3Error& e) {
    ws_.journal().WriteJournal(" Проверка связи с почтовым сервером: " + std::string(e.what()));
    return false;
  }
}

}  // namespace trelvo
