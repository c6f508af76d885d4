#include "gateway/gateway_control.h"

#include <filesystem>

#include "core/errors.h"
#include "core/operator.h"
#include "core/platform/file_io.h"
#include "core/workstation.h"
#include "gateway/import_path_ini.h"
#include "gateway/mail/mail_poll.h"
#include "oik/check_send_settings.h"
#include "oik/oik_client.h"
#include "oik/oik_exchange.h"

namespace trelvo {

GatewayControl::GatewayControl(Workstation& ws, OikClient& client, MainThread& main_thread,
                               const NewFileImporters& importers)
    : ws_(ws), client_(client), watch_(ws, main_thread, importers) {}

GatewayControl::~GatewayControl() {
  if (ws_.flags.gateway_running) Stop();
}

void GatewayControl::ToggleGateway() {
  if (ws_.flags.gateway_running) {
    Stop();
  } else {
    Start();
  }
}

void GatewayControl::CheckMessage(const char* text) {
  ws_.op().ShowDialogMessage(text, DialogType::kError, DialogButtons::kOk);
}

bool GatewayControl::Start() {
  if (ws_.flags.gateway_running) return true;
  ImportSettings& im = ws_.import_settings;
  if (!im.file_check && !im.mail_check) {
    CheckMessage("Все способы импорта отключены!");
    if (open_import_settings) open_import_settings();
    return false;
  }
  if (im.check) im.path = ReadImportPathFromIni(im.ini);
  if (im.file_check) {
    if (im.path.empty()) {
      CheckMessage("Не указана директории импорта!");
      return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(im.path, ec)) {
      CheckMessage("Указанной директории импорта не существует!");
      return false;
    }
  }
  const bool mail_settings_complete = ReadMailSettings(ws_.settings()).Complete();
  if (!mail_settings_complete) CheckMessage("Неверные параметры соединения с почтовым сервером!");
  if (im.mail_check && mail_settings_complete) StartMail();
  int32_t connection = 0;
  try {
    if (CheckSendSettings(ws_)) {
      DisarmMail();
      return false;
    }
    connection = OikExchange(ws_, client_);
  } catch (...) {
    // A start that ends here leaves no mail timer behind.
    DisarmMail();
    throw;
  }
  ws_.journal().WriteJournal("Соединение установлено");
  ws_.journal().AddPaneLine(JournalPane::kMemOut, "Соединение установлено");
  ws_.flags.gateway_connection = connection;
  ws_.flags.gateway_running = true;
  // Columns 1-3 of every imported day are an object's minimum, value and maximum.
  ws_.options.series[0].name = "Минимум";
  ws_.options.series[1].name = "Нагрузка";
  ws_.options.series[2].name = "Максимум";
  if (im.file_check) {
    watch_.StartDirectoryWatch(WithTrailingSlash(im.path), true);
  }
  ws_.Changed();
  return true;
}

void GatewayControl::StartMail() {
  try {
    TestMailConnection(
        ReadMailSettings(ws_.settings()), ws_.clock(),
        mail_poll_ != nullptr ? mail_poll_->timeout_ms() : Pop3Client::kDefaultTimeoutMs);
  } catch (const Pop3Error& e) {
    ws_.journal().WriteJournal(" Почтовый сервер: " + std::string(e.what()));
    throw StoppingError("Не удалось соединиться с почтовым сервером");
  }
  if (mail_poll_ != nullptr) mail_poll_->ArmMailTimer();
}

void GatewayControl::DisarmMail() {
  if (mail_poll_ != nullptr) mail_poll_->DisarmMailTimer();
}

void GatewayControl::Stop() {
  if (!ws_.flags.gateway_running) return;
  ws_.flags.gateway_running = false;
  watch_.StopDirectoryWatch();
  if (ws_.flags.gateway_connection) client_.tmcDisconnect(*ws_.flags.gateway_connection);
  ws_.flags.gateway_connection.reset();
  DisarmMail();
  ws_.journal().WriteJournal("Соединение завершено");
  ws_.journal().AddPaneLine(JournalPane::kMemOut, "Соединение завершено");
  ws_.journal().SetStatusText("");
  ws_.Changed();
}

bool GatewayRanAtLastExit(Workstation& ws) {
  return ws.settings().ReadText("AutoUpdate", "Check", "0") == "1";
}

}  // namespace trelvo
