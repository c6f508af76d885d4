#pragma once

#include <optional>
#include <string>

namespace trelvo {

// The file of the import directory that the gateway is handling, recorded in a
// small file beside the settings file from the moment it is found until its
// import has ended. A program killed in between finds the record at its next
// start and hands the file over again, since the file will not newly appear.
class HandledFileRecord {
 public:
  // Records the file; a record of the same file left by an earlier run counts
  // one more attempt. Failures to write are ignored: the record is a help only.
  HandledFileRecord(std::string record_path, const std::string& file_path);
  // Removes the record: the file has been handled, whatever came of it.
  ~HandledFileRecord();
  HandledFileRecord(const HandledFileRecord&) = delete;
  HandledFileRecord& operator=(const HandledFileRecord&) = delete;

 private:
  std::string record_path_;
};

// A file whose handling a killed program left unfinished.
struct UnfinishedFile {
  std::string path;
  int attempts = 1;  // the handlings that were begun and never ended
};

// The record left by a program that ended while handling a file, if any.
std::optional<UnfinishedFile> ReadUnfinishedFile(const std::string& record_path);
void ForgetUnfinishedFile(const std::string& record_path);

}  // namespace trelvo
