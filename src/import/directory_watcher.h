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

// One change in the watched directory. Actions: 0 changes were lost (queue
// overflow), 1 a file was added (created or moved in), 2 removed (deleted or
// moved out), 3 modified, 4 renamed inside the tree: old name, 5 renamed: new name.
struct TInfoCallBack {
  uint32_t action = 0;
  std::string directory;  // the watched directory, ending in "/"
  std::string old_name;   // on action 5: the name of the action-4 record before it
  std::string file_name;  // relative to the watched directory, subdirectory included
};

// The directory cannot be watched; the message is the system's reason.
class WFSError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Watches one directory for file-name changes with inotify on a thread of its
// own. Each batch of changes is handed to the main thread, and the watcher waits
// until the callback has run for every record there before it reads on; changes
// that happen meanwhile are kept by the kernel for the next read.
class TWFS {
 public:
  using Callback = std::function<void(const TInfoCallBack&)>;

  // Starts watching at once; throws WFSError when the directory cannot be watched.
  TWFS(std::string directory, bool watch_subtree, Callback callback, MainThread& main_thread);
  // Stops and waits for the thread to end.
  ~TWFS();
  TWFS(const TWFS&) = delete;
  TWFS& operator=(const TWFS&) = delete;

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
  // Watches a directory of the tree and, with watch_subtree, every directory
  // below it. Files found there are reported as added when report_files is set
  // (a directory just created may hold files made before its watch existed).
  void WatchTree(const std::string& relative_dir, bool report_files,
                 std::vector<TInfoCallBack>& records);
  void AddWatch(const std::string& relative_dir);
  // Forgets the watches of a directory that left the tree, and of those below it.
  void DropWatches(const std::string& relative_dir);
  // Gives the watches of a directory renamed inside the tree their new path.
  void RenameWatches(const std::string& from, const std::string& to);
  // Reads what the kernel has; waits briefly for the second half of a rename
  // that the read cut in two. False on overflow.
  bool ReadEvents(std::vector<RawEvent>& events);
  // Turns one read of inotify events into records.
  std::vector<TInfoCallBack> ReadBatch();
  void AddRecord(std::vector<TInfoCallBack>& records, uint32_t action, const std::string& name);
  void HandOver(std::vector<TInfoCallBack> records);

  std::string directory_;
  bool watch_subtree_;
  Callback callback_;
  MainThread& main_thread_;
  int inotify_fd_ = -1;
  int stop_fd_ = -1;
  std::unordered_map<int, std::string> watches_;  // descriptor -> directory, relative, "/"-ended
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
