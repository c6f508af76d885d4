#pragma once

#include <functional>
#include <memory>
#include <string>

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
// and "Старт" run the same wiring everywhere.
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

  // "Отправить в ОИК": the day of the schedule page shown, over a connection of its own.
  void SendShownDay();
  // "Старт"/"Стоп", the tray's "Шлюз" and the restart at program start.
  void ToggleGateway();
  // "Открыть…": an XML file the operator picks, imported without sending.
  void OpenXmlFile();
  // "Свойства": until the import settings have a window, says where they live.
  void ShowImportSettings();

 private:
  Workstation& ws_;
  Timers& timers_;
  std::unique_ptr<OikClient> oik_;
  NewFileImporters importers_;
  std::unique_ptr<MailPoll> mail_poll_;
  // Last, so that it stops before the client and the importers go.
  std::unique_ptr<GatewayControl> gateway_;
};

}  // namespace trelvo
