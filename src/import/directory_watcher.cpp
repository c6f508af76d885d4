#include "import/directory_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "core/main_thread.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

constexpr uint32_t kFileNameChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;
constexpr size_t kBufferSize = 65536;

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

TWFS::TWFS(std::string directory, bool watch_subtree, Callback callback, MainThread& main_thread)
    : directory_(std::move(directory)),
      watch_subtree_(watch_subtree),
      callback_(std::move(callback)),
      main_thread_(main_thread),
      buffer_(kBufferSize) {
  if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
  inotify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stop_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (inotify_fd_ < 0 || stop_fd_ < 0) {
    const int err = errno;
    if (inotify_fd_ >= 0) close(inotify_fd_);
    if (stop_fd_ >= 0) close(stop_fd_);
    throw WFSError(std::strerror(err));
  }
  const int wd = inotify_add_watch(inotify_fd_, directory_.c_str(), kFileNameChanges);
  if (wd < 0) {
    const int err = errno;
    close(inotify_fd_);
    close(stop_fd_);
    throw WFSError(std::strerror(err));
  }
  watches_.emplace_back(wd, "");
  if (watch_subtree_) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(directory_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec))
        AddWatch(std::filesystem::relative(it->path(), directory_).string() + "/");
    }
  }
  thread_ = std::thread([this] { Run(); });
}

TWFS::~TWFS() {
  Stop();
  if (thread_.joinable()) thread_.join();
  close(inotify_fd_);
  close(stop_fd_);
}

void TWFS::Stop() {
  stop_requested_ = true;
  const uint64_t one = 1;
  if (write(stop_fd_, &one, sizeof one) < 0) {
    // The counter cannot overflow with one write per stop; nothing to do.
  }
}

void TWFS::AddWatch(const std::string& relative_dir) {
  const int wd =
      inotify_add_watch(inotify_fd_, (directory_ + relative_dir).c_str(), kFileNameChanges);
  if (wd >= 0) watches_.emplace_back(wd, relative_dir);
}

void TWFS::Run() {
  pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
  while (!stop_requested_) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (stop_requested_ || (fds[1].revents & POLLIN)) break;
    if (!(fds[0].revents & POLLIN)) continue;
    bool overflow = false;
    std::vector<TInfoCallBack> records = ReadBatch(overflow);
    if (overflow) {
      // Changes were lost: one record with action 0 stands for all of them.
      records.clear();
      records.push_back({0, directory_, old_name_, ""});
    }
    if (!records.empty()) HandOver(std::move(records));
  }
  ended_ = true;
}

std::vector<TInfoCallBack> TWFS::ReadBatch(bool& overflow) {
  std::vector<TInfoCallBack> records;
  const ssize_t length = read(inotify_fd_, buffer_.data(), buffer_.size());
  if (length <= 0) return records;

  struct Event {
    uint32_t mask;
    uint32_t cookie;
    std::string name;  // relative to the watched directory
  };
  std::vector<Event> events;
  for (ssize_t offset = 0; offset < length;) {
    inotify_event event;
    std::memcpy(&event, buffer_.data() + offset, sizeof event);
    const char* raw_name = buffer_.data() + offset + sizeof(inotify_event);
    offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    if (event.mask & IN_Q_OVERFLOW) {
      overflow = true;
      continue;
    }
    std::string base;
    for (auto& [wd, dir] : watches_) {
      if (wd == event.wd) base = dir;
    }
    const std::string name = event.len ? base + raw_name : base;
    if (event.mask & IN_ISDIR) {
      // New subdirectories get watches of their own; files already in them count as added.
      if (watch_subtree_ && (event.mask & (IN_CREATE | IN_MOVED_TO))) {
        AddWatch(name + "/");
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(directory_ + name, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
          const std::string rel = std::filesystem::relative(it->path(), directory_).string();
          if (it->is_directory(ec)) {
            AddWatch(rel + "/");
          } else {
            events.push_back({IN_CREATE, 0, rel});
          }
        }
      }
      continue;
    }
    if (event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
      events.push_back({event.mask, event.cookie, name});
  }

  std::vector<bool> consumed(events.size(), false);
  auto add = [&](uint32_t action, const std::string& name) {
    TInfoCallBack record{action, directory_, old_name_, std::string(TrimBlanks(name))};
    if (action == 4) old_name_ = record.file_name;
    if (action == 5) record.old_name = old_name_;
    records.push_back(std::move(record));
  };
  for (size_t i = 0; i < events.size(); ++i) {
    if (consumed[i]) continue;
    const Event& e = events[i];
    if (e.mask & IN_CREATE) {
      add(1, e.name);
    } else if (e.mask & IN_DELETE) {
      add(2, e.name);
    } else if (e.mask & IN_MOVED_TO) {
      add(1, e.name);  // moved in from outside the watched tree
    } else if (e.mask & IN_MOVED_FROM) {
      size_t to = i + 1;
      while (to < events.size() &&
             !((events[to].mask & IN_MOVED_TO) && events[to].cookie == e.cookie))
        ++to;
      if (to < events.size()) {
        consumed[to] = true;
        add(4, e.name);
        add(5, events[to].name);
      } else {
        add(2, e.name);  // moved out of the watched tree
      }
    }
  }
  return records;
}

void TWFS::HandOver(std::vector<TInfoCallBack> records) {
  auto state = std::make_shared<HandOverState>();
  main_thread_.Post([this, state, records = std::move(records)] {
    {
      std::lock_guard lock(state->mutex);
      if (state->cancelled) return;  // the watcher stopped before the batch came up
      state->started = true;
    }
    for (const TInfoCallBack& record : records) {
      if (stop_requested_) break;
      callback_(record);
    }
    std::lock_guard lock(state->mutex);
    state->done = true;
    state->cv.notify_all();
  });
  // Wait until the main thread has handled the batch; a stop that comes before
  // the batch is taken up drops it, so a stopping watcher never waits for long.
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
