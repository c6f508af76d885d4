#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "import/directory_watcher.h"
#include "import/import_outcome.h"
#include "import/seen_files.h"

namespace trelvo {

class MainThread;
class Workstation;

// Imports one file found in the import directory, given its full path.
using FileImporter = std::function<ImportOutcome(const std::string& path)>;
// Hears how each file handed over ended, by its name within the watched directory.
using FileOutcomeListener =
    std::function<void(const std::string& file_name, ImportOutcome outcome)>;
// Hears that the watched import directory went missing (true) or is watched again.
using DirectoryMissingListener = std::function<void(bool missing)>;

// The imports new files are handed to, by the lower-case extension with its dot
// (".xml"); a file whose extension has no import registered is left alone.
class NewFileImporters {
 public:
  void Register(const std::string& extension, FileImporter importer);
  // The import of the extension; null when none is registered.
  const FileImporter* Find(const std::string& extension) const;

  void SetOutcomeListener(FileOutcomeListener listener) { listener_ = std::move(listener); }
  // Passes the end of a file's handling to the listener, if there is one.
  void Finished(const std::string& file_name, ImportOutcome outcome) const {
    if (listener_) listener_(file_name, outcome);
  }
  void SetDirectoryMissingListener(DirectoryMissingListener listener) {
    missing_listener_ = std::move(listener);
  }
  void DirectoryMissing(bool missing) const {
    if (missing_listener_) missing_listener_(missing);
  }

 private:
  std::map<std::string, FileImporter> by_extension_;
  FileOutcomeListener listener_;
  DirectoryMissingListener missing_listener_;
};

// One change record from the watcher. A new file with the exact lower-case
// extension of an import that is on goes on to ProcessNewFile: an added file
// not yet handled as it is, a file handled before and written anew since, and,
// after the watcher lost changes, every such file the tree holds that was not
// seen as it is now.
void HandleDirectoryChange(Workstation& ws, const NewFileImporters& importers, SeenFiles& seen,
                           const DirectoryChange& record);

// Refuses at once what is not a regular file; otherwise waits 5 s, makes sure no
// other program has the file open (again after 10 s), then hands it to its
// import. A failed import is journalled and later files are still handled. The
// file is remembered as seen, as it was when it was handed over. How it ended
// goes to the importers' listener.
void ProcessNewFile(Workstation& ws, const NewFileImporters& importers, SeenFiles& seen,
                    const std::string& directory, const std::string& file_name,
                    const std::string& extension);

// The current watcher of the import directory, and the ones still ending.
class DirectoryWatch {
 public:
  // The importers are the owner's and outlive the watch, so imports registered
  // later are seen too.
  DirectoryWatch(Workstation& ws, MainThread& main_thread, const NewFileImporters& importers);
  ~DirectoryWatch();

  // A directory that cannot be watched gets a journal line; the gateway goes on.
  void StartDirectoryWatch(const std::string& directory, bool watch_subtree);
  // Returns at once; harmless when no watcher runs or it has already ended.
  void StopDirectoryWatch();
  bool Watching() const { return current_ != nullptr; }
  // Handles a file of the directory as a new one although it did not newly
  // appear: the file a killed program was handling.
  void HandOver(const std::string& directory, const std::string& file_name);

 private:
  void ReapEnded();

  Workstation& ws_;
  MainThread& main_thread_;
  const NewFileImporters& importers_;
  // Kept across restarts of the watcher while the program runs.
  SeenFiles seen_;
  std::unique_ptr<DirectoryWatcher> current_;
  std::vector<std::unique_ptr<DirectoryWatcher>> ending_;
};

}  // namespace trelvo
