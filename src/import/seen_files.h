#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace trelvo {

// What a file was at one moment: a file written over, or replaced by another
// of the same name, is no longer the same.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file's identity now, following a symbolic link; none when it is gone.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The files of the watched import directory that the gateway has already seen:
// those there when watching began, and each one it has handled, as it was then.
// A file as it was when it was seen never comes up twice, however often the
// watcher reports it or a rescan finds it; a seen file written anew (a corrected
// schedule copied over a refused one) is new again.
class SeenFiles {
 public:
  // Starts watching the tree: its files are taken as seen, what the gateway
  // knew of files still there is kept, and files gone are forgotten.
  void Begin(const std::string& directory, bool subtree);
  // The file as it is now has been handled (or left, because another program
  // held it): a later close after writing that changed it makes it new again.
  void Remember(const std::string& path);
  void Forget(const std::string& path);
  bool Known(const std::string& path) const;
  // Seen, and the same file now as then.
  bool Unchanged(const std::string& path) const;
  // The names, relative to the watched directory, of the files in the tree that
  // are not seen as they are now; oldest first, as they most likely arrived.
  std::vector<std::string> NewFiles() const;

 private:
  std::string directory_;
  bool subtree_ = false;
  // Full path -> the file as seen; none when it could not be examined.
  std::unordered_map<std::string, std::optional<FileIdentity>> files_;
};

}  // namespace trelvo
