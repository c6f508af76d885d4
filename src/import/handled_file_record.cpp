#include "import/handled_file_record.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/platform/file_io.h"
#include "core/text_forms.h"

namespace trelvo {
namespace {

// Two lines: the file's path and the number of attempts. The record is written
// without a flush to disk: a killed process leaves its writes to the system, and
// a record torn by a power failure reads as no record.
void WriteRecord(const std::string& record_path, const UnfinishedFile& file) {
  const std::string text = file.path + "\n" + std::to_string(file.attempts) + "\n";
  const int fd = ::open(record_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, text.data(), text.size());
  (void)written;
  ::close(fd);
}

}  // namespace

HandledFileRecord::HandledFileRecord(std::string record_path, const std::string& file_path)
    : record_path_(std::move(record_path)) {
  UnfinishedFile file{file_path, 1};
  if (const auto earlier = ReadUnfinishedFile(record_path_); earlier && earlier->path == file_path)
    file.attempts = earlier->attempts + 1;
  WriteRecord(record_path_, file);
}

HandledFileRecord::~HandledFileRecord() { ForgetUnfinishedFile(record_path_); }

std::optional<UnfinishedFile> ReadUnfinishedFile(const std::string& record_path) {
  std::string text;
  try {
    if (!FileExists(record_path)) return std::nullopt;
    text = ReadFileBytes(record_path);
  } catch (const FileError&) {
    return std::nullopt;
  }
  const auto first_end = text.find('\n');
  if (first_end == std::string::npos || first_end == 0) return std::nullopt;
  const auto second_end = text.find('\n', first_end + 1);
  if (second_end == std::string::npos) return std::nullopt;
  const auto attempts =
      TryParseInteger(std::string_view(text).substr(first_end + 1, second_end - first_end - 1));
  if (!attempts || *attempts < 1) return std::nullopt;
  return UnfinishedFile{text.substr(0, first_end), static_cast<int>(*attempts)};
}

void ForgetUnfinishedFile(const std::string& record_path) { ::unlink(record_path.c_str()); }

}  // namespace trelvo
