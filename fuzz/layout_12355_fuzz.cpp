// Layout 12355 texts from outside: the reader must never read past the text,
// and every group it finds gives 48 values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gateway/mail/layout_12355_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = trelvo::ParseLayout12355(text);
  if (!parsed) return 0;
  for (const trelvo::Layout12355Group& group : parsed->groups) {
    if (group.code.empty()) std::abort();
    const auto series = parsed->Series(group.code);
    if (series && series->size() != 48) std::abort();
    for (const char* suffix : {"-1Z", "-1Y"}) (void)parsed->Series(group.code + suffix);
  }
  return 0;
}
