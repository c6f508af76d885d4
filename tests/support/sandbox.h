#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace trelvo::testing {

// A temporary directory made for one test and removed after it.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The directory, ending in "/".
  const std::string& dir() const { return dir_; }
  std::string Path(std::string_view name) const { return dir_ + std::string(name); }
  // Writes bytes as they are; returns the full path.
  std::string WriteFile(std::string_view name, std::string_view bytes) const;
  // Writes UTF-8 text as Windows-1251 with CR LF line ends.
  std::string WriteCp1251(std::string_view name, std::string_view utf8_text) const;
  std::string ReadFile(std::string_view name) const;
  // The file's text converted from Windows-1251 to UTF-8.
  std::string ReadCp1251(std::string_view name) const;

 private:
  std::string dir_;
};

// Polls the predicate until it holds or the time runs out.
bool WaitFor(const std::function<bool()>& predicate,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Makes file writes past the given size fail, as a full disk does, while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long bytes);
  ~FileSizeLimit();

 private:
  unsigned long old_soft_;
};

}  // namespace trelvo::testing
