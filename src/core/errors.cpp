/*
 * Adds a closing "." to error-box texts, judged by the last Windows-1251 byte, so that a Cyrillic
 * final letter counts.
 */
#include "core/errors.h"

#include "core/platform/codepage.h"

namespace trelvo {

std::string ErrorBoxText(const std::string& message) {
  const std::string bytes = Utf8ToCp1251(message);
  if (bytes.empty() || static_cast<unsigned char>(bytes.back()) <= '.') return message;
  return message + ".";
}

}  // namespace trelvo
