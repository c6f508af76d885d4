// Feeds arbitrary bytes as a command history file: the reading, the latest
// begin and the sort order of its lines must never crash, only refuse.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/errors.h"
#include "oik/command_history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const trelvo::CommandHistory history = trelvo::ParseCommandHistory(bytes);
  for (const trelvo::CommandHistoryRow& row : history.rows) {
    if (row[1].size() > 64) std::abort();  // a kind name, or nothing
  }
  try {
    trelvo::LatestBegin(history.rows);
  } catch (const trelvo::ConversionError&) {
  }
  try {
    const size_t half = size / 2;
    trelvo::CompareCommandsByBegin(bytes.substr(0, half), bytes.substr(half));
  } catch (const trelvo::ConversionError&) {
  }
  return 0;
}
