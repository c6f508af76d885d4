#include "core/platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors.h"

namespace trelvo {
namespace {

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int err) {
  throw FileError(what + " \"" + path + "\": " + SystemErrorText(err));
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads what is left of an open file, at most max_bytes + 1 bytes; closes it.
std::string ReadOpenFile(int fd, const std::string& path, size_t max_bytes,
                         size_t expected_size = 0) {
  std::string out;
  out.reserve(std::min(expected_size, max_bytes));
  char buf[65536];
  while (out.size() <= max_bytes) {
    const size_t want = std::min(sizeof buf, max_bytes + 1 - out.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ThrowFileError("Не удалось прочитать файл", path, err);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace

std::string SystemErrorText(int err) {
  switch (err) {
    case ENOENT: return "нет такого файла или каталога";
    case EACCES:
    case EPERM: return "нет доступа";
    case ENOSPC:
    case EDQUOT: return "нет места на диске";
    case EFBIG: return "файл слишком велик";
    case EROFS: return "файловая система только для чтения";
    case ENOTDIR: return "часть пути не является каталогом";
    case EISDIR: return "это каталог";
    case EIO: return "ошибка ввода-вывода";
    case EBUSY:
    case ETXTBSY: return "файл занят";
    default: return std::strerror(err);
  }
}

std::string ReadFileBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError("Не удалось открыть файл", path, errno);
  return ReadOpenFile(fd, path, std::string().max_size() - 1);
}

namespace {

std::string TooBigText(const std::string& path, size_t max_bytes) {
  return "Не удалось прочитать файл \"" + path + "\": файл больше " +
         std::to_string(max_bytes >> 20) + " МБ";
}

// Opens a file from outside for reading and returns its descriptor, once it is
// known to be a regular file of at most max_bytes; the size goes to size.
int OpenRegularFile(const std::string& path, size_t max_bytes, size_t& size) {
  // Opening without blocking: a pipe with no writer would otherwise wait for one for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) ThrowFileError("Не удалось открыть файл", path, errno);
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  size = regular ? static_cast<size_t>(st.st_size) : 0;
  if (!regular || size > max_bytes) {
    ::close(fd);
    if (!regular)
      throw FileError("Не удалось прочитать файл \"" + path + "\": это не обычный файл");
    throw FileError(TooBigText(path, max_bytes));
  }
  return fd;
}

}  // namespace

std::string ReadRegularFile(const std::string& path, size_t max_bytes) {
  size_t size = 0;
  const int fd = OpenRegularFile(path, max_bytes, size);
  std::string out = ReadOpenFile(fd, path, max_bytes, size);
  // A file that grew while it was read.
  if (out.size() > max_bytes) throw FileError(TooBigText(path, max_bytes));
  return out;
}

void CheckRegularFile(const std::string& path, size_t max_bytes) {
  size_t size = 0;
  ::close(OpenRegularFile(path, max_bytes, size));
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void WriteFileAtomically(const std::string& link_or_path, std::string_view bytes) {
  // A symbolic link stays a link: the file it points to is the one replaced.
  std::error_code ec;
  const std::string path = std::filesystem::is_symlink(link_or_path, ec)
                               ? std::filesystem::weakly_canonical(link_or_path, ec).string()
                               : link_or_path;
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) ThrowFileError("Не удалось записать файл", path, errno);
  // Keep the permissions of the file being replaced; a new file gets the usual 0644.
  struct stat st {};
  ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int err = errno;
  if (::close(fd) != 0 || !ok) {
    ::unlink(temp.c_str());
    ThrowFileError("Не удалось записать файл", path, ok ? EIO : err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int rename_err = errno;
    ::unlink(temp.c_str());
    ThrowFileError("Не удалось записать файл", path, rename_err);
  }
}

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return !ec && std::filesystem::is_directory(path, ec);
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace trelvo
