/*
 * Starts and stops the gateway. Start validates the import settings, locks the import directory,
 * tests mail, checks the send settings and connects to the OIK, then records the running state in
 * the settings file and starts the directory watch. Stop ends the watch, the lock, the OIK
 * connection and the mail timer. The running state lives in the workstation's shared flags, which
 * make repeated starts and stops return early.
 */
#include "gateway/gateway_control.h"

#include <filesystem>
#include <utility>

#include "core/errors.h"
#include "core/operator.h"
#include "core/platform/file_io.h"
#include "core/platform/main_thread.h"
#include "core/workstation.h"
#include "gateway/import_path_ini.h"
#include "gateway/mail/mail_poll.h"
#include "import/handled_file_record.h"
#include "oik/check_send_settings.h"
#include "oik/oik_client.h"
#include "oik/oik_exchange.h"

namespace trelvo {

GatewayControl::GatewayControl(Workstation& ws, OikClient& client, MainThread& main_thread,
                               const NewFileImporters& importers)
    : ws_(ws), client_(client), main_thread_(main_thread), watch_(ws, main_thread, importers) {}

// Destruction stops a running gateway but leaves the saved running flag as it was, so
// GatewayRanAtLastExit still reports it.
GatewayControl::~GatewayControl() {
  if (ws_.flags.gateway_running) Stop();
}

void GatewayControl::ToggleGateway() {
  if (ws_.flags.gateway_running) {
    Stop();
    RecordRunning(false);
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
  // With both import ways off there is nothing to run, and the import settings are offered if a
  // handler is set.
  if (!im.file_check && !im.mail_check) {
    CheckMessage("Все способы импорта отключены!");
    if (open_import_settings) open_import_settings();
    return false;
  }
  // When check is set, the path is reread from the ini file before it is validated.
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
  // Taken before anything else starts and dropped if the start ends early.
  DirectoryLock lock;
  if (im.file_check && !lock.Take(im.path)) {
    CheckMessage("Директорию импорта уже обслуживает шлюз другой копии программы!");
    return false;
  }
  const bool mail_settings_complete = ReadMailSettings(ws_.settings()).Complete();
  // Incomplete mail settings are reported even when mail import is off, but they only keep mail
  // from starting.
  if (!mail_settings_complete) CheckMessage("Неверные параметры соединения с почтовым сервером!");
  if (im.mail_check && mail_settings_complete) StartMail();
  int32_t connection = 0;
  try {
    // A true result ends the start, and this method shows no message of its own.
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
  // These flags are set only after the connection succeeds, so a failed start leaves the gateway
  // stopped.
  ws_.flags.gateway_connection = connection;
  ws_.flags.gateway_running = true;
  import_lock_ = std::move(lock);
  // Columns 1-3 of every imported day are an object's minimum, value and maximum.
  ws_.options.series[0].name = "Минимум";
  ws_.options.series[1].name = "Нагрузка";
  ws_.options.series[2].name = "Максимум";
  RecordRunning(true);
  if (im.file_check) {
    // ResumeUnfinishedFile only posts the hand-over, so the file is handled after Start has
    // returned.
    watch_.StartDirectoryWatch(WithTrailingSlash(im.path), true);
    ResumeUnfinishedFile();
  }
  ws_.Changed();
  return true;
}

void GatewayControl::RecordRunning(bool running) {
  try {
    // A write failure is logged, not raised, so the gateway state in memory is unaffected.
    ws_.settings().WriteText("AutoUpdate", "Check", running ? "1" : "0");
  } catch (const StoppingError& e) {
    ws_.journal().WriteJournal(" " + std::string(e.what()));
  }
}

void GatewayControl::ResumeUnfinishedFile() {
  const std::string& record = ws_.paths().handled_file;
  const auto unfinished = ReadUnfinishedFile(record);
  if (!unfinished) return;
  EventJournal& journal = ws_.journal();
  const std::string& path = unfinished->path;
  if (!FileExists(path)) {
    ForgetUnfinishedFile(record);  // handled, or taken away, before the program ended
    return;
  }
  // A file during whose handling the program ended twice may be what ends it.
  const bool give_up = unfinished->attempts >= 2;
  const std::string line =
      give_up ? "Файл " + Quoted(path) +
                    " не загружается снова: работа программы дважды прервалась во время его "
                    "загрузки"
              : "Загрузка файла " + Quoted(path) + " была прервана: файл загружается снова";
  journal.AddPaneLine(JournalPane::kMemIn, line);
  journal.WriteJournal(" " + line);
  if (give_up) {
    ForgetUnfinishedFile(record);
    return;
  }
  // Handed over as a new file of the directory, after the start has ended.
  const std::string watched = WithTrailingSlash(ws_.import_settings.path);
  // Example: watched "/in/" and path "/in/a.xml" give directory "/in/" and file name "a.xml". Any
  // other path is split by DirectoryOf.
  const std::string directory = path.starts_with(watched) ? watched : DirectoryOf(path);
  // The weak pointer to alive_ makes the posted task do nothing once this object is gone, and the
  // running check skips it if the gateway stopped meanwhile.
  main_thread_.Post([this, alive = std::weak_ptr<int>(alive_), directory,
                     file_name = path.substr(directory.size())] {
    if (alive.lock() && ws_.flags.gateway_running) watch_.HandOver(directory, file_name);
  });
}

void GatewayControl::StartMail() {
  try {
    TestMailConnection(
        ReadMailSettings(ws_.settings()), ws_.clock(),
        mail_poll_ != nullptr ? mail_poll_->timeout_ms() : Pop3Client::kDefaultTimeoutMs);
  } catch (const Pop3Error& e) {
    ws_.journal().WriteJournal(" Почтовый сервер: " + std::string(e.what()));
    // The server's own text goes only to the journal, and the operator sees the general stop
    // message.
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
  import_lock_.Release();
  if (ws_.flags.gateway_connection) client_.tmcDisconnect(*ws_.flags.gateway_connection);
  ws_.flags.gateway_connection.reset();
  DisarmMail();
  ws_.journal().WriteJournal("Соединение завершено");
  ws_.journal().AddPaneLine(JournalPane::kMemOut, "Соединение завершено");
  ws_.journal().SetStatusText("");
  ws_.Changed();
}

// Reads the flag RecordRunning writes. A missing entry counts as not running.
bool GatewayRanAtLastExit(Workstation& ws) {
  return ws.settings().ReadText("AutoUpdate", "Check", "0") == "1";
}

}  // namespace trelvo
