/*
 * Records the files of the watched tree by identity, so that a file comes up again only once it
 * has changed. IdentityOf takes device, inode, size and both times from stat. SeenFiles maps full
 * paths to the identity last recorded. Begin rebuilds that map from a walk of the tree, and
 * NewFiles walks the tree again for entries whose identity no longer matches.
 */
#include "import/seen_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace trelvo {
namespace {

namespace fs = std::filesystem;

// 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

// Every entry of the tree that is not a directory (files, links, pipes …), as
// the watcher would report their arrival: directories reached by a link are not entered.
template <typename Visit>
void WalkTree(const std::string& directory, bool subtree, Visit visit) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(directory, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Called at each entry, so without subtree no directory below the top is entered.
    if (!subtree) it.disable_recursion_pending();
    if (it->is_symlink(ec) || !it->is_directory(ec)) visit(it->path().string());
  }
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim),
                      Nanoseconds(st.st_ctim)};
}

void SeenFiles::Begin(const std::string& directory, bool subtree) {
  directory_ = directory;
  subtree_ = subtree;
  std::unordered_map<std::string, std::optional<FileIdentity>> present;
  WalkTree(directory_, subtree_, [&](const std::string& path) {
    const auto known = files_.find(path);
    // A known path keeps its old identity, so a file changed while unwatched no longer matches and
    // NewFiles still offers it.
    present[path] = known != files_.end() ? known->second : IdentityOf(path);
  });
  files_ = std::move(present);
}

void SeenFiles::Remember(const std::string& path) { files_[path] = IdentityOf(path); }

void SeenFiles::Forget(const std::string& path) { files_.erase(path); }

bool SeenFiles::Known(const std::string& path) const { return files_.count(path) != 0; }

bool SeenFiles::Unchanged(const std::string& path) const {
  const auto known = files_.find(path);
  // A path recorded without an identity never counts as unchanged. Neither does one that is now
  // gone, since nullopt differs from any identity.
  if (known == files_.end() || !known->second) return false;
  return IdentityOf(path) == known->second;
}

std::vector<std::string> SeenFiles::NewFiles() const {
  std::vector<std::pair<int64_t, std::string>> found;
  WalkTree(directory_, subtree_, [&](const std::string& path) {
    if (Unchanged(path)) return;
    const auto identity = IdentityOf(path);
    // Entries that cannot be examined get time 0 and sort first; ties sort by name. The name is
    // the path with the directory_ prefix cut off.
    found.emplace_back(identity ? identity->modified_ns : 0, path.substr(directory_.size()));
  });
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [modified, name] : found) names.push_back(std::move(name));
  return names;
}

}  // namespace trelvo
