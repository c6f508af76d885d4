#include "import/new_file_dispatch.h"

#include <sys/stat.h>

#include "core/errors.h"
#include "core/platform/file_io.h"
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

// A new file with the exact lower-case extension of an import that is on goes
// on to ProcessNewFile.
void DispatchNewFile(Workstation& ws, const NewFileImporters& importers, SeenFiles& seen,
                     const std::string& directory, const std::string& file_name) {
  const std::string extension = ExtensionOf(file_name);
  const bool xml = extension == ".xml" && ws.import_settings.xml;
  const bool spreadsheet = (extension == ".xlsx" || extension == ".xls" || extension == ".csv") &&
                           ws.import_settings.excel_check && !BeginsWithTilde(file_name);
  if (xml || spreadsheet) ProcessNewFile(ws, importers, seen, directory, file_name, extension);
}

// The kernel's queue of changes overflowed, so files may have arrived unseen:
// the tree is looked through for them.
void JournalWatchLine(Workstation& ws, const std::string& line) {
  ws.journal().AddPaneLine(JournalPane::kMemIn, line);
  ws.journal().WriteJournal(" " + line);
}

// Every file of the directory that has not been handled as it is now, after
// changes that nobody saw.
void Rescan(Workstation& ws, const NewFileImporters& importers, SeenFiles& seen,
            const std::string& directory, const std::string& line) {
  JournalWatchLine(ws, line);
  for (const std::string& file_name : seen.NewFiles()) {
    // A file handled meanwhile (its own record came first) is not taken twice.
    if (!seen.Unchanged(directory + file_name))
      DispatchNewFile(ws, importers, seen, directory, file_name);
  }
}

bool IsNotARegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

void NewFileImporters::Register(const std::string& extension, FileImporter importer) {
  by_extension_[extension] = std::move(importer);
}

const FileImporter* NewFileImporters::Find(const std::string& extension) const {
  const auto found = by_extension_.find(extension);
  return found == by_extension_.end() ? nullptr : &found->second;
}

void HandleDirectoryChange(Workstation& ws, const NewFileImporters& importers, SeenFiles& seen,
                           const DirectoryChange& record) {
  for (int round = 0; round < kMailWaitRounds && ws.flags.mail_import_in_progress; ++round)
    ws.clock().SleepMs(kMailWaitMs);
  const std::string path = record.directory + record.file_name;
  switch (record.action) {
    case ChangeAction::kChangesLost:
      Rescan(ws, importers, seen, record.directory,
             "Очередь уведомлений о новых файлах переполнена: директория импорта "
             "просматривается заново");
      return;
    case ChangeAction::kDirectoryGone:
      importers.DirectoryMissing(true);
      JournalWatchLine(ws, "Директория импорта " + Quoted(record.directory) +
                               " пропала (удалена, перемещена или отключена): шлюз ждёт её "
                               "появления");
      return;
    case ChangeAction::kDirectoryBack:
      importers.DirectoryMissing(false);
      Rescan(ws, importers, seen, record.directory,
             "Директория импорта " + Quoted(record.directory) +
                 " снова доступна: файлы в ней просматриваются заново");
      return;
    case ChangeAction::kAdded:
      // Already handled as it is (a rescan found it before its own record came), or
      // handled and since deleted.
      if (seen.Known(path) && (seen.Unchanged(path) || !IdentityOf(path))) return;
      DispatchNewFile(ws, importers, seen, record.directory, record.file_name);
      return;
    case ChangeAction::kModified:
      // A file the gateway kept (refused, say) and that has been written anew is a
      // new schedule; the close of a file being written for the first time is not,
      // nor that of a file imported and deleted since.
      if (seen.Known(path) && IdentityOf(path) && !seen.Unchanged(path))
        DispatchNewFile(ws, importers, seen, record.directory, record.file_name);
      return;
    case ChangeAction::kRemoved:
    case ChangeAction::kRenamedFrom: seen.Forget(path); return;
    case ChangeAction::kRenamedTo:
      return;  // a name given by a rename inside the directory is not a new file
  }
}

void ProcessNewFile(Workstation& ws, const NewFileImporters& importers, SeenFiles& seen,
                    const std::string& directory, const std::string& file_name,
                    const std::string& extension) {
  const std::string path = directory + file_name;
  CheckingFile checking(ws);
  EventJournal& journal = ws.journal();
  journal.SetStatusText("Проверка файла " + file_name + "...");
  journal.AddPaneLine(JournalPane::kMemIn, "Обнаружен новый файл " + Quoted(file_name));
  journal.WriteJournal(" Обнаружен новый файл " + Quoted(file_name));
  if (IsNotARegularFile(path)) {
    // A pipe would hang the reading and a device may never end: refused at once.
    seen.Remember(path);
    journal.AddPaneLine(JournalPane::kMemIn,
                        "Файл " + Quoted(file_name) + " не загружен: это не обычный файл");
    journal.WriteJournal(" Файл " + path + " не загружен: это не обычный файл");
    importers.Finished(file_name, ImportOutcome::kNotLoaded);
    return;
  }
  // Until the file is handled, a program killed in between imports it at its next start.
  const HandledFileRecord record(ws.paths().handled_file, path);
  ws.clock().SleepMs(kFirstWaitMs);
  bool opened = OpenedAlone(ws, path);
  if (!opened) {
    ws.clock().SleepMs(kRetryWaitMs);
    opened = OpenedAlone(ws, path);
  }
  // The file as it is handed over, or left because another program holds it:
  // written anew later, it is imported then.
  seen.Remember(path);
  if (!opened) {
    if (ws.flags.gateway_running) {
      journal.AddPaneLine(JournalPane::kMemIn, "Не удалось открыть файл " + Quoted(file_name));
    } else {
      ws.op().ShowDialogMessage("Ошибка!\r\nНе удается открыть файл " + path, DialogType::kError,
                                DialogButtons::kOk);
    }
    importers.Finished(file_name, ImportOutcome::kNotLoaded);
    return;
  }
  const FileImporter* import = importers.Find(extension);
  if (import == nullptr) return;
  ImportOutcome outcome = ImportOutcome::kNotLoaded;
  try {
    outcome = (*import)(path);
  } catch (const std::exception& e) {
    // The watcher must go on with later files whatever one import did.
    const std::string line = "Ошибка импорта файла " + Quoted(file_name) + ": " + e.what();
    journal.AddPaneLine(JournalPane::kMemIn, line);
    journal.WriteJournal(" " + line);
  }
  importers.Finished(file_name, outcome);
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
  // Before the watch begins, so that a file made meanwhile counts as new.
  seen_.Begin(WithTrailingSlash(directory), watch_subtree);
  try {
    current_ = std::make_unique<DirectoryWatcher>(
        directory, watch_subtree,
        [this](const DirectoryChange& record) {
          HandleDirectoryChange(ws_, importers_, seen_, record);
        },
        main_thread_);
    importers_.DirectoryMissing(false);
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

void DirectoryWatch::HandOver(const std::string& directory, const std::string& file_name) {
  DispatchNewFile(ws_, importers_, seen_, directory, file_name);
}

void DirectoryWatch::ReapEnded() {
  std::erase_if(ending_, [](const std::unique_ptr<DirectoryWatcher>& w) { return w->Ended(); });
}

}  // namespace trelvo
