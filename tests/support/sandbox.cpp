/*
 * Gives each test a temporary directory of its own, removed when the Sandbox is destroyed, and
 * reads and writes files there either byte for byte or through Windows-1251. Every path is the
 * directory plus a relative name. WaitFor polls a condition until a deadline. FileSizeLimit lowers
 * the soft file-size limit while it lives and puts the saved value back when it is destroyed.
 */
#include "support/sandbox.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/platform/codepage.h"

namespace trelvo::testing {

Sandbox::Sandbox() {
  // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer.
  std::string templ = (std::filesystem::temp_directory_path() / "trelvo-test-XXXXXX").string();
  // Without a directory every later path would point outside the sandbox, so a failure ends the
  // process.
  if (!mkdtemp(templ.data())) std::abort();
  dir_ = templ + "/";
}

Sandbox::~Sandbox() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; whatever cannot be removed is left
  // behind.
  std::filesystem::remove_all(dir_, ec);
}

std::string Sandbox::WriteFile(std::string_view name, std::string_view bytes) const {
  const std::string path = Path(name);
  // Names may hold subdirectories: "Data/x.txt" creates Data first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return path;
}

std::string Sandbox::WriteCp1251(std::string_view name, std::string_view utf8_text) const {
  std::string crlf;
  for (char c : utf8_text) {
    // A CR goes before each LF, so "a\nb" becomes "a\r\nb"; input already holding CR LF gets a
    // second CR.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return WriteFile(name, Utf8ToCp1251(crlf));
}

std::string Sandbox::ReadFile(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::stringstream ss;
  // A missing file gives an empty string, the same as an empty file.
  ss << in.rdbuf();
  return ss.str();
}

std::string Sandbox::ReadCp1251(std::string_view name) const {
  return Cp1251ToUtf8(ReadFile(name));
}

bool WaitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    // The predicate runs at least once even with a zero timeout, then every 10 ms.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

FileSizeLimit::FileSizeLimit(long bytes) {
  // SIGXFSZ stays ignored after the destructor runs.
  std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing us
  rlimit lim{};
  getrlimit(RLIMIT_FSIZE, &lim);
  old_soft_ = lim.rlim_cur;
  lim.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &lim);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit lim{};
  // The limits are read again so that the hard limit stays as it is and only the soft value is put
  // back.
  getrlimit(RLIMIT_FSIZE, &lim);
  lim.rlim_cur = old_soft_;
  setrlimit(RLIMIT_FSIZE, &lim);
}

}  // namespace trelvo::testing
