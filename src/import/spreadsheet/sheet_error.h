#pragma once

#include <stdexcept>
#include <string>

namespace trelvo {

// Why a spreadsheet file cannot be read; the readers turn it into the error
// of their result, so it never leaves them.
class SheetError : public std::runtime_error {
 public:
  explicit SheetError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace trelvo
