#include "import/new_file_dispatch.h"

#include "core/errors.h"
#include "core/text_forms.h"
#include "core/workstation.h"
#include "import/exclusive_open.h"
#include "import/handled_file_record.h"

namespace trelvo {
namespace {

constexpr int kFirstWaitMs = 5000;
constexpr int kRetryWaitMs = 10000;
constexpr int kMailWaitMs = 60000;
constexpr int kMailWaitRounds = 31;

// The extension from the last "." of the name on, as written; "" without one.
std::string ExtensionOf(const std::string& file_name) {
  const auto slash = file_name.find_last_of('/');
  const auto dot = file_name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return file_name.substr(dot);
}

bool BeginsWithTilde(const std::string& file_name) {
  const auto slash = file_name.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return start < file_name.size() && file_name[start] == '~';
}

// Re-enables ImBtn and clears the status whichever way ProcessNewFile ends.
class CheckingFile {
 public:
  explicit CheckingFile(Workstation& ws) : ws_(ws) {
    ws_.flags.gateway_button_enabled = false;
    ws_.Changed();
  }
  ~CheckingFile() {
    ws_.journal().SetStatusText("");
    ws_.flags.gateway_button_enabled = true;
    ws_.Changed();
  }
  CheckingFile(const CheckingFile&) = delete;
  CheckingFile& operator=(const CheckingFile&) = delete;

 private:
  Workstation& ws_;
};

// The exclusive-open test; says once per run in the journal when the system
// does not let the program tell whether a writer still has the file open.
bool OpenedAlone(Workstation& ws, const std::string& path) {
  static bool without_lease_reported = false;
  const OpenCheck check = CheckExclusiveOpen(path);
  if (check == OpenCheck::kOpenedWithoutLease && !without_lease_reported) {
    without_lease_reported = true;
    ws.journal().WriteJournal(
        " Нельзя проверить, что файл дописан: нет права CAP_LEASE (setcap cap_lease+ep trelvo); "
        "файлы принимаются после ожидания");
  }
  return check == OpenCheck::kExclusive || check == OpenCheck::kOpenedWithoutLease;
}

}  // namespace

void NewFileImporters::Register(const std::string& extension, FileImporter importer) {
  by_extension_[extension] = std::move(importer);
}

const FileImporter* NewFileImporters::Find(const std::string& extension) const {
  const auto found = by_extension_.find(extension);
  return found == by_extension_.end() ? nullptr : &found->second;
}

void HandleDirectoryChange(Workstation& ws, const NewFileImporters& importers,
                           const DirectoryChange& record) {
  for (int round = 0; round < kMailWaitRounds && ws.flags.mail_import_in_progress; ++round)
    ws.clock().SleepMs(kMailWaitMs);
  if (record.action != ChangeAction::kAdded) return;
  const std::string extension = ExtensionOf(record.file_name);
  const bool xml = extension == ".xml" && ws.import_settings.xml;
  const bool spreadsheet = (extension == ".xlsx" || extension == ".xls" || extension == ".csv") &&
                           ws.import_settings.excel_check && !BeginsWithTilde(record.file_name);
  if (xml || spreadsheet)
    ProcessNewFile(ws, importers, record.directory, record.file_name, extension);
}

void ProcessNewFile(Workstation& ws, const NewFileImporters& importers,
                    const std::string& directory, const std::string& file_name,
                    const std::string& extension) {
  const std::string path = directory + file_name;
  CheckingFile checking(ws);
  EventJournal& journal = ws.journal();
  journal.SetStatusText("Проверка файла " + file_name + "...");
  journal.AddPaneLine(JournalPane::kMemIn, "Обнаружен новый файл " + Quoted(file_name));
  journal.WriteJournal(" Обнаружен новый файл " + Quoted(file_name));
  // Until the file is handled, a program killed in between imports it at its next start.
  const HandledFileRecord record(ws.paths().handled_file, path);
  ws.clock().SleepMs(kFirstWaitMs);
  bool opened = OpenedAlone(ws, path);
  if (!opened) {
    ws.clock().SleepMs(kRetryWaitMs);
    opened = OpenedAlone(ws, path);
  }
  if (!opened) {
    if (ws.flags.gateway_running) {
      journal.AddPaneLine(JournalPane::kMemIn, "Не удалось открыть файл " + Quoted(file_name));
    } else {
      ws.op().ShowDialogMessage("Ошибка!\r\nНе удается открыть файл " + path, DialogType::kError,
                                DialogButtons::kOk);
    }
    return;
  }
  try {
    if (const FileImporter* import = importers.Find(extension)) (*import)(path);
  } catch (const std::exception& e) {
    // The watcher must go on with later files whatever one import did.
    const std::string line = "Ошибка импорта файла " + Quoted(file_name) + ": " + e.what();
    journal.AddPaneLine(JournalPane::kMemIn, line);
    journal.WriteJournal(" " + line);
  }
}

DirectoryWatch::DirectoryWatch(Workstation& ws, MainThread& main_thread,
                               const NewFileImporters& importers)
    : ws_(ws), main_thread_(main_thread), importers_(importers) {}

DirectoryWatch::~DirectoryWatch() {
  StopDirectoryWatch();
  ending_.clear();  // each destructor joins its thread
}

void DirectoryWatch::StartDirectoryWatch(const std::string& directory, bool watch_subtree) {
  ReapEnded();
  StopDirectoryWatch();
  try {
    current_ = std::make_unique<DirectoryWatcher>(
        directory, watch_subtree,
        [this](const DirectoryChange& record) { HandleDirectoryChange(ws_, importers_, record); },
        main_thread_);
  } catch (const DirectoryWatchError& e) {
    ws_.journal().WriteJournal(" Не удалось начать наблюдение за директорией " + directory + ": " +
                               e.what());
  }
}

void DirectoryWatch::StopDirectoryWatch() {
  if (current_) {
    current_->Stop();
    ending_.push_back(std::move(current_));
  }
  ReapEnded();
}

void DirectoryWatch::ReapEnded() {
  std::erase_if(ending_, [](const std::unique_ptr<DirectoryWatcher>& w) { return w->Ended(); });
}

}  // namespace trelvo
