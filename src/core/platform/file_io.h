#pragma once

#include <string>
#include <string_view>

namespace trelvo {

// Whole-file reads and atomic replacement. Failures throw FileError with a
// Russian message that names the file and the system's reason.

std::string ReadFileBytes(const std::string& path);
// The whole of a file that comes from outside: only a regular file is read (a
// pipe or a device named like a file would block or never end), and only when it
// holds at most max_bytes.
std::string ReadRegularFile(const std::string& path, size_t max_bytes);
// Throws as ReadRegularFile would, for a reader that opens the file itself.
void CheckRegularFile(const std::string& path, size_t max_bytes);
// The reason for a failed system call, in Russian for the failures an operator
// meets (missing file, no access, full disk …), otherwise as the system words it.
std::string SystemErrorText(int err);
bool FileExists(const std::string& path);
// Writes a temporary file in the same directory, flushes it to disk and renames
// it over the target, so the old file stays whole if anything fails.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
// Creates the directory and its missing parents; false on failure.
bool MakeDirectories(const std::string& path);
// The directory part of a path with its trailing "/", or "" for a bare name.
std::string DirectoryOf(const std::string& path);
// A directory path ending in "/" (an empty path stays empty).
std::string WithTrailingSlash(std::string path);

}  // namespace trelvo
