#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace trelvo {

class MainThread;

// What happened to a file in the watched directory; the values are the
// action codes of the system's change records.
enum class ChangeAction : uint32_t {
  kChangesLost = 0,  // the queue overflowed: changes were lost
  kAdded = 1,        // created or moved in
  kRemoved = 2,      // deleted or moved out
  kModified = 3,     // closed after being written
  kRenamedFrom = 4,  // renamed inside the tree: the old name
  kRenamedTo = 5,    // renamed inside the tree: the new name
  // The watched directory itself was removed, moved away, unmounted or had
  // another directory mounted over it: nothing in it is seen until it is back.
  kDirectoryGone = 6,
  // A directory stands at the watched path again and is watched; what it holds
  // now has not been reported.
  kDirectoryBack = 7,
};

// One change in the watched directory.
struct DirectoryChange {
  ChangeAction action = ChangeAction::kChangesLost;
  std::string directory;  // the watched directory, ending in "/"
  std::string old_name;   // on kRenamedTo: the name of the kRenamedFrom record before it
  std::string file_name;  // relative to the watched directory, subdirectory included
};

// The directory cannot be watched; the message is the system's reason.
class DirectoryWatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Watches one directory for file-name changes, and for files closed after being
// written, with inotify on a thread of its own. The watched path itself is
// checked every few seconds: a directory removed and made again, moved away,
// or a network share mounted over it or gone would otherwise leave the watch on
// a directory that nobody writes to any more. Each batch of changes is handed to the main thread,
// and the watcher waits until the callback has run for every record there before it reads on;
// changes that happen meanwhile are kept by the kernel for the next read.
class DirectoryWatcher {
 public:
  using Callback = std::function<void(const DirectoryChange&)>;

  // Starts watching at once; throws DirectoryWatchError when the directory cannot be watched.
  DirectoryWatcher(std::string directory, bool watch_subtree, Callback callback,
                   MainThread& main_thread);
  // Stops and waits for the thread to end.
  ~DirectoryWatcher();
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

  // Asks the thread to end and returns at once. A batch already waiting for the
  // main thread is dropped before its next record.
  void Stop();
  bool Ended() const { return ended_; }
  const std::string& directory() const { return directory_; }

 private:
  // One inotify event as read, its name not yet joined to its directory.
  struct RawEvent {
    int wd;
    uint32_t mask;
    uint32_t cookie;
    std::string name;
  };

  void Run();
  // Notices that the watched path no longer holds the watched directory, and
  // watches the directory that stands there again.
  void CheckWatchedDirectory(std::vector<DirectoryChange>& records);
  // Watches a directory of the tree and, with watch_subtree, every directory
  // below it. Files found there are reported as added when report_files is set
  // (a directory just created may hold files made before its watch existed).
  void WatchTree(const std::string& relative_dir, bool report_files,
                 std::vector<DirectoryChange>& records);
  void AddWatch(const std::string& relative_dir);
  // Forgets the watches of a directory that left the tree, and of those below it.
  void DropWatches(const std::string& relative_dir);
  // Gives the watches of a directory renamed inside the tree their new path.
  void RenameWatches(const std::string& from, const std::string& to);
  // After lost changes: watches every directory the tree holds now, under its
  // present name, and none that has left it.
  void ResyncWatches();
  // Reads what the kernel has; waits briefly for the second half of a rename
  // that the read cut in two. False on overflow.
  bool ReadEvents(std::vector<RawEvent>& events);
  // Turns one read of inotify events into records.
  std::vector<DirectoryChange> ReadBatch();
  void AddRecord(std::vector<DirectoryChange>& records, ChangeAction action,
                 const std::string& name);
  void HandOver(std::vector<DirectoryChange> records);

  std::string directory_;
  bool watch_subtree_;
  Callback callback_;
  MainThread& main_thread_;
  int inotify_fd_ = -1;
  int stop_fd_ = -1;
  std::unordered_map<int, std::string> watches_;  // descriptor -> directory, relative, "/"-ended
  // The watched directory: whether it is watched, which one it is (device and
  // inode), and whether the system said its watch ended or it moved.
  bool root_watched_ = true;
  std::pair<uint64_t, uint64_t> root_identity_{0, 0};
  bool root_lost_ = false;
  // Files reported from the scan of a new directory, whose own creation event
  // may still come and must not report them twice.
  std::unordered_set<std::string> reported_by_scan_;
  std::vector<char> buffer_;
  std::string old_name_;

  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

}  // namespace trelvo
