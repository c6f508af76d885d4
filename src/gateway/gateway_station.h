#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/settings/import_settings.h"
#include "gateway/gateway_status.h"
#include "import/new_file_dispatch.h"

namespace trelvo {

class GatewayControl;
class MailPoll;
class MainThread;
class OikClient;
class Timers;
class Workstation;

// The running program put together once: the OIK client, the file importers by
// extension, the gateway control over them, and the main thread's timers that
// the gateway's periodic work (the mail poll) runs on. main(), the headless gateway and
// the window tests all build one, so the window's "Отправить в ОИК", "Открыть…"
// and "Старт" run the same wiring everywhere. It keeps the gateway's status:
// every file of the watched directory and every letter ends up there.
class GatewayStation {
 public:
  // The OIK client is the emulator over the installation's store; the XML
  // import is registered for ".xml", the spreadsheet import for ".xlsx",
  // ".xls" and ".csv".
  GatewayStation(Workstation& ws, MainThread& main_thread, Timers& timers);
  ~GatewayStation();
  GatewayStation(const GatewayStation&) = delete;
  GatewayStation& operator=(const GatewayStation&) = delete;

  // Hands new files of the extension (lower case, with its dot) in the watched
  // directory to the importer; a later registration replaces an earlier one.
  void RegisterImporter(const std::string& extension, FileImporter importer);
  const NewFileImporters& importers() const { return importers_; }

  Workstation& ws() { return ws_; }
  OikClient& oik() { return *oik_; }
  GatewayControl& gateway() { return *gateway_; }
  MailPoll& mail_poll() { return *mail_poll_; }
  Timers& timers() { return timers_; }
  GatewayStatus& status() { return status_; }

  // "Отправить в ОИК": the day of the schedule page shown, over a connection of its own.
  void SendShownDay();
  // "Старт"/"Стоп", the tray's "Шлюз" and the restart at program start.
  void ToggleGateway();
  // "Открыть…": an XML file the operator picks, imported without sending.
  void OpenXmlFile();
  // "Свойства" and the gateway start with every import off: the import
  // settings dialog when the window has given one, else where the settings live.
  void ShowImportSettings();
  std::function<void()> import_settings_dialog;
  // "ОК" of the import settings: memory and file at once; a running gateway
  // watches the import directory anew, without its subdirectories.
  void ApplyImportSettings(const ImportConfiguration& configuration);
  // "Проверить связь" with the values typed: whether the mail server let the login in
  // (waiting at most 10 s for an answer).
  bool TestMailServer(const std::string& server, const std::string& login,
                      const std::string& password);

 private:
  Workstation& ws_;
  Timers& timers_;
  std::unique_ptr<OikClient> oik_;
  NewFileImporters importers_;
  // Before the mail poll, which tells it of its end.
  GatewayStatus status_;
  std::unique_ptr<MailPoll> mail_poll_;
  // Last, so that it stops before the client and the importers go.
  std::unique_ptr<GatewayControl> gateway_;
};

}  // namespace trelvo
