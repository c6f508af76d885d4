#pragma once

#include <cstdint>
#include <functional>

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
  // A check message ends a start quietly; a stopping error is thrown.
  void ToggleGateway();
  // True when the gateway runs afterwards.
  bool Start();
  void Stop();

  // Opens the import settings ("Свойства") when every way of importing is off.
  std::function<void()> open_import_settings;

  DirectoryWatch& watch() { return watch_; }
  // The mail poll whose timer a start arms once the mail server answered; without
  // one the start tests the server and arms nothing.
  void set_mail_poll(MailPoll* poll) { mail_poll_ = poll; }

 private:
  void CheckMessage(const char* text);
  // Tests the mail server and arms the mail timer; throws a stopping error when it fails.
  void StartMail();
  void DisarmMail();

  Workstation& ws_;
  OikClient& client_;
  DirectoryWatch watch_;
  MailPoll* mail_poll_ = nullptr;
};

// Whether the gateway ran when the program last ended ([AutoUpdate] Check "1").
bool GatewayRanAtLastExit(Workstation& ws);

}  // namespace trelvo
