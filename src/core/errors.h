#pragma once

#include <stdexcept>
#include <string>

namespace trelvo {

// An error that ends the current operation; its message is Russian and is
// shown to the operator in the program's error box.
class StoppingError : public std::runtime_error {
 public:
  explicit StoppingError(const std::string& message) : std::runtime_error(message) {}
};

// A text that could not be turned into a number, date or time.
class ConversionError : public StoppingError {
 public:
  using StoppingError::StoppingError;
};

// A file that could not be read or written; the message names the file and the reason.
class FileError : public StoppingError {
 public:
  using StoppingError::StoppingError;
};

// The text of the program's error box: a "." is appended unless the message
// already ends in a blank, "!", ")" or "." or any character that comes before "."
// in the code page.
std::string ErrorBoxText(const std::string& message);

}  // namespace trelvo
