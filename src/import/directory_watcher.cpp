#include "import/directory_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "core/platform/file_io.h"
#include "core/platform/main_thread.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;

// File-name changes, and files closed after writing: a file written over in
// place brings no name change, only its close.
// The move of a watched directory itself matters only for the top one.
constexpr uint32_t kFileNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_CLOSE_WRITE | IN_MOVE_SELF | IN_ONLYDIR;
constexpr size_t kBufferSize = 65536;
// How long a read cut between the two halves of a rename waits for the second.
constexpr int kRenamePartnerWaitMs = 10;
// How often the watched path is compared with the directory being watched.
constexpr int kDirectoryCheckMs = 2000;

// The device and inode of the directory at a path; nullopt when there is none.
std::optional<std::pair<uint64_t, uint64_t>> DirectoryIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::pair<uint64_t, uint64_t>{st.st_dev, st.st_ino};
}

}  // namespace

// What a batch handed to the main thread shares with the watcher thread. It
// lives as long as the posted task, which may run after the watcher is gone.
struct HandOverState {
  std::mutex mutex;
  std::condition_variable cv;
  bool started = false;
  bool done = false;
  bool cancelled = false;
};

DirectoryWatcher::DirectoryWatcher(std::string directory, bool watch_subtree, Callback callback,
                                   MainThread& main_thread)
    : directory_(WithTrailingSlash(std::move(directory))),
      watch_subtree_(watch_subtree),
      callback_(std::move(callback)),
      main_thread_(main_thread),
      buffer_(kBufferSize) {
  inotify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stop_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const int wd =
      inotify_fd_ < 0 ? -1 : inotify_add_watch(inotify_fd_, directory_.c_str(), kFileNameChanges);
  if (stop_fd_ < 0 || wd < 0) {
    const int err = errno;
    if (inotify_fd_ >= 0) close(inotify_fd_);
    if (stop_fd_ >= 0) close(stop_fd_);
    throw DirectoryWatchError(SystemErrorText(err));
  }
  watches_[wd] = "";
  root_identity_ = DirectoryIdentity(directory_).value_or(root_identity_);
  std::vector<DirectoryChange> ignored;
  if (watch_subtree_) WatchTree("", false, ignored);
  thread_ = std::thread([this] { Run(); });
}

DirectoryWatcher::~DirectoryWatcher() {
  Stop();
  if (thread_.joinable()) thread_.join();
  close(inotify_fd_);
  close(stop_fd_);
}

void DirectoryWatcher::Stop() {
  stop_requested_ = true;
  const uint64_t one = 1;
  if (write(stop_fd_, &one, sizeof one) < 0) {
    // The counter cannot overflow with one write per stop; nothing to do.
  }
}

void DirectoryWatcher::AddWatch(const std::string& relative_dir) {
  const int wd =
      inotify_add_watch(inotify_fd_, (directory_ + relative_dir).c_str(), kFileNameChanges);
  if (wd >= 0) watches_[wd] = relative_dir;
}

void DirectoryWatcher::WatchTree(const std::string& relative_dir, bool report_files,
                                 std::vector<DirectoryChange>& records) {
  std::error_code ec;
  // Symbolic links are not followed: nothing outside the watched tree is reported.
  for (auto it = fs::recursive_directory_iterator(directory_ + relative_dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    const std::string rel = it->path().lexically_relative(directory_).string();
    if (it->is_directory(ec)) {
      AddWatch(rel + "/");
    } else if (report_files && it->is_regular_file(ec)) {
      reported_by_scan_.insert(rel);
      AddRecord(records, ChangeAction::kAdded, rel);
    }
  }
}

void DirectoryWatcher::DropWatches(const std::string& relative_dir) {
  for (auto it = watches_.begin(); it != watches_.end();) {
    if (it->second.rfind(relative_dir, 0) == 0) {
      inotify_rm_watch(inotify_fd_, it->first);
      it = watches_.erase(it);
    } else {
      ++it;
    }
  }
}

void DirectoryWatcher::RenameWatches(const std::string& from, const std::string& to) {
  for (auto& [wd, dir] : watches_) {
    if (dir.rfind(from, 0) == 0) dir = to + dir.substr(from.size());
  }
}

void DirectoryWatcher::Run() {
  pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  while (!stop_requested_) {
    const int ready = poll(fds, 2, kDirectoryCheckMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (stop_requested_ || (fds[1].revents & POLLIN)) break;
    std::vector<DirectoryChange> records;
    if (ready > 0 && (fds[0].revents & POLLIN)) records = ReadBatch();
    CheckWatchedDirectory(records);
    if (!records.empty()) HandOver(std::move(records));
  }
  ended_ = true;
}

void DirectoryWatcher::CheckWatchedDirectory(std::vector<DirectoryChange>& records) {
  const auto identity = DirectoryIdentity(directory_);
  if (root_watched_ && !root_lost_ && identity == root_identity_) return;
  if (root_watched_) {
    DropWatches("");
    reported_by_scan_.clear();
    root_watched_ = false;
    root_lost_ = false;
    AddRecord(records, ChangeAction::kDirectoryGone, "");
  }
  if (!identity) return;  // still away: looked at again at the next check
  const int wd = inotify_add_watch(inotify_fd_, directory_.c_str(), kFileNameChanges);
  if (wd < 0) return;
  watches_[wd] = "";
  // Should the path change again meanwhile, the next check finds it.
  root_identity_ = *identity;
  root_watched_ = true;
  std::vector<DirectoryChange> ignored;  // the files it holds are the receiver's to look for
  if (watch_subtree_) WatchTree("", false, ignored);
  AddRecord(records, ChangeAction::kDirectoryBack, "");
}

bool DirectoryWatcher::ReadEvents(std::vector<RawEvent>& events) {
  bool overflow = false;
  for (;;) {
    const ssize_t length = read(inotify_fd_, buffer_.data(), buffer_.size());
    if (length <= 0) break;
    for (ssize_t offset = 0; offset < length;) {
      inotify_event event;
      std::memcpy(&event, buffer_.data() + offset, sizeof event);
      const char* name = buffer_.data() + offset + sizeof(inotify_event);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        overflow = true;
        continue;
      }
      events.push_back({event.wd, event.mask, event.cookie, event.len ? name : ""});
    }
    // The two halves of a rename can fall into two reads.
    const bool cut_rename = !events.empty() && (events.back().mask & IN_MOVED_FROM);
    pollfd fd{inotify_fd_, POLLIN, 0};
    if (!cut_rename || poll(&fd, 1, kRenamePartnerWaitMs) <= 0) break;
  }
  return !overflow;
}

void DirectoryWatcher::AddRecord(std::vector<DirectoryChange>& records, ChangeAction action,
                                 const std::string& name) {
  // The name exactly as the directory holds it: blanks at its ends are part of it.
  DirectoryChange record{action, directory_, old_name_, name};
  if (action == ChangeAction::kRenamedFrom) old_name_ = record.file_name;
  if (action == ChangeAction::kRenamedTo) record.old_name = old_name_;
  records.push_back(std::move(record));
}

std::vector<DirectoryChange> DirectoryWatcher::ReadBatch() {
  std::vector<RawEvent> events;
  const bool complete = ReadEvents(events);
  std::vector<DirectoryChange> records;
  std::vector<bool> consumed(events.size(), false);
  for (size_t i = 0; i < events.size(); ++i) {
    if (consumed[i]) continue;
    const RawEvent& e = events[i];
    const auto dir = watches_.find(e.wd);
    if (dir == watches_.end()) continue;  // a directory that has left the tree
    if (e.mask & (IN_IGNORED | IN_MOVE_SELF)) {
      // The watched directory's own watch ended (removed, unmounted) or it moved
      // away: the check after this batch waits for it. A subdirectory's end or
      // move is known from its parent's records.
      if (dir->second.empty()) root_lost_ = true;
      if (e.mask & IN_IGNORED) watches_.erase(dir);
      continue;
    }
    const std::string name = dir->second + e.name;
    // The other half of a rename within the tree, if this is the first half.
    size_t partner = events.size();
    if (e.mask & IN_MOVED_FROM) {
      for (size_t j = i + 1; j < events.size(); ++j) {
        if ((events[j].mask & IN_MOVED_TO) && events[j].cookie == e.cookie) {
          partner = j;
          break;
        }
      }
    }
    const bool paired = partner < events.size();
    std::string partner_name;
    if (paired) {
      consumed[partner] = true;
      const auto to_dir = watches_.find(events[partner].wd);
      partner_name =
          (to_dir == watches_.end() ? std::string() : to_dir->second) + events[partner].name;
    }

    if (e.mask & IN_ISDIR) {
      // Directory names are not reported, but the watches follow the tree.
      if (!watch_subtree_) continue;
      if (e.mask & IN_CREATE) {
        AddWatch(name + "/");
        WatchTree(name + "/", true, records);
      } else if ((e.mask & IN_MOVED_FROM) && paired) {
        RenameWatches(name + "/", partner_name + "/");
      } else if (e.mask & IN_MOVED_FROM) {
        DropWatches(name + "/");
      } else if (e.mask & IN_MOVED_TO) {
        std::vector<DirectoryChange> ignored;  // a directory moved in adds no files of its own
        AddWatch(name + "/");
        WatchTree(name + "/", false, ignored);
      }
      continue;
    }
    if (e.mask & IN_CREATE) {
      if (reported_by_scan_.erase(name) == 0) AddRecord(records, ChangeAction::kAdded, name);
    } else if (e.mask & IN_DELETE) {
      reported_by_scan_.erase(name);
      AddRecord(records, ChangeAction::kRemoved, name);
    } else if (e.mask & IN_MOVED_TO) {
      AddRecord(records, ChangeAction::kAdded, name);  // moved in from outside the watched tree
    } else if ((e.mask & IN_MOVED_FROM) && paired) {
      AddRecord(records, ChangeAction::kRenamedFrom, name);
      AddRecord(records, ChangeAction::kRenamedTo, partner_name);
    } else if (e.mask & IN_MOVED_FROM) {
      AddRecord(records, ChangeAction::kRemoved, name);  // moved out of the watched tree
    } else if (e.mask & IN_CLOSE_WRITE) {
      AddRecord(records, ChangeAction::kModified, name);
    }
  }
  // Changes were lost: one record of lost changes stands for all of them. The
  // directories made, renamed or removed meanwhile are unknown too.
  if (!complete) {
    if (watch_subtree_) ResyncWatches();
    AddRecord(records, ChangeAction::kChangesLost, "");
  }
  return records;
}

void DirectoryWatcher::ResyncWatches() {
  std::unordered_map<int, std::string> found;
  for (const auto& [wd, dir] : watches_) {
    if (dir.empty()) found[wd] = dir;  // the watched directory itself
  }
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(directory_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_symlink(ec) || !it->is_directory(ec)) continue;
    const std::string rel = it->path().lexically_relative(directory_).string() + "/";
    // A directory watched already gives its watch back, now under its present name.
    const int wd = inotify_add_watch(inotify_fd_, (directory_ + rel).c_str(), kFileNameChanges);
    if (wd >= 0) found[wd] = rel;
  }
  for (const auto& [wd, dir] : watches_) {
    if (!found.count(wd)) inotify_rm_watch(inotify_fd_, wd);  // left the tree
  }
  watches_ = std::move(found);
}

void DirectoryWatcher::HandOver(std::vector<DirectoryChange> records) {
  auto state = std::make_shared<HandOverState>();
  main_thread_.Post([this, state, records = std::move(records)] {
    {
      std::lock_guard lock(state->mutex);
      if (state->cancelled) return;  // the watcher stopped before the batch came up
      state->started = true;
    }
    // The watcher waits for "done" whatever the callback does.
    struct Done {
      HandOverState& state;
      ~Done() {
        std::lock_guard lock(state.mutex);
        state.done = true;
        state.cv.notify_all();
      }
    } done{*state};
    for (const DirectoryChange& record : records) {
      if (stop_requested_) break;
      try {
        callback_(record);
      } catch (...) {
        // A record that could not be handled must not stop the records after it.
      }
    }
  });
  // Wait until the main thread has handled the batch; a stop that comes before
  // the batch is taken up drops it (its records would stop at once anyway), so a
  // stopping watcher never waits for the main thread.
  std::unique_lock lock(state->mutex);
  while (!state->done) {
    if (stop_requested_ && !state->started) {
      state->cancelled = true;
      return;
    }
    state->cv.wait_for(lock, std::chrono::milliseconds(50));
  }
}

}  // namespace trelvo
