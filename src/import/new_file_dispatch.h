#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/directory_watcher.h"

namespace trelvo {

class MainThread;
class Workstation;

// The imports a new file is handed to. The spreadsheet import may be absent;
// such files then only get a journal line.
struct NewFileImporters {
  std::function<void(const std::string& path)> xml;
  std::function<void(const std::string& path, const std::string& extension)> spreadsheet;
};

// One change record from the watcher: only an added file with the exact
// lower-case extension of an import that is on goes on to ProcessNewFile.
void HandleDirectoryChange(Workstation& ws, const NewFileImporters& importers,
                           const TInfoCallBack& record);

// Waits 5 s, makes sure no other program has the file open (again after 10 s),
// then hands it to its import. A failed import is journalled and later files
// are still handled.
void ProcessNewFile(Workstation& ws, const NewFileImporters& importers,
                    const std::string& directory, const std::string& file_name,
                    const std::string& extension);

// The current watcher of the import directory, and the ones still ending.
class DirectoryWatch {
 public:
  DirectoryWatch(Workstation& ws, MainThread& main_thread, NewFileImporters importers);
  ~DirectoryWatch();

  // A directory that cannot be watched gets a journal line; the gateway goes on.
  void StartDirectoryWatch(const std::string& directory, bool watch_subtree);
  // Returns at once; harmless when no watcher runs or it has already ended.
  void StopDirectoryWatch();
  bool Watching() const { return current_ != nullptr; }

 private:
  void ReapEnded();

  Workstation& ws_;
  MainThread& main_thread_;
  NewFileImporters importers_;
  std::unique_ptr<TWFS> current_;
  std::vector<std::unique_ptr<TWFS>> ending_;
};

}  // namespace trelvo
