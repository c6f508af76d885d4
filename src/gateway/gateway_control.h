#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/platform/directory_lock.h"
#include "import/new_file_dispatch.h"

namespace trelvo {

class MailPoll;
class MainThread;
class OikClient;
class Workstation;

// Starting and stopping the unattended gateway: the checks of the import
// settings, the one OIK connection every gateway import uses, and the watcher
// of the import directory.
class GatewayControl {
 public:
  // The importers are the owner's and outlive the gateway control.
  GatewayControl(Workstation& ws, OikClient& client, MainThread& main_thread,
                 const NewFileImporters& importers);
  ~GatewayControl();
  GatewayControl(const GatewayControl&) = delete;
  GatewayControl& operator=(const GatewayControl&) = delete;

  // "Старт"/"Стоп", the tray's "Шлюз" and the restart at program start (N3Click).
  // A check message ends a start quietly; a stopping error is thrown. A stop
  // here is the operator's, and the settings file records that the gateway no
  // longer runs.
  void ToggleGateway();
  // True when the gateway runs afterwards. The settings file records at once
  // that it runs, so that a program killed while it runs starts it again; a
  // file whose handling such a program left unfinished is handed over again.
  bool Start();
  // The stop at the end of the program: the record that the gateway ran stays.
  void Stop();

  // Opens the import settings ("Свойства") when every way of importing is off.
  std::function<void()> open_import_settings;

  DirectoryWatch& watch() { return watch_; }
  // The mail poll whose timer a start arms once the mail server answered; without
  // one the start tests the server and arms nothing.
  void set_mail_poll(MailPoll* poll) { mail_poll_ = poll; }

 private:
  void CheckMessage(const char* text);
  void RecordRunning(bool running);
  void ResumeUnfinishedFile();
  // Tests the mail server and arms the mail timer; throws a stopping error when it fails.
  void StartMail();
  void DisarmMail();

  Workstation& ws_;
  OikClient& client_;
  MainThread& main_thread_;
  DirectoryWatch watch_;
  // Held while the gateway runs, so that a second copy of the program (the
  // service and a window, say) does not import the same files too.
  DirectoryLock import_lock_;
  // Tasks posted to the main thread run only while this lives.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  MailPoll* mail_poll_ = nullptr;
};

// Whether the gateway ran when the program last ended ([AutoUpdate] Check "1").
bool GatewayRanAtLastExit(Workstation& ws);

}  // namespace trelvo
