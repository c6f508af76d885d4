/*
 * Hands out aligned pieces of the kept blocks, taken in order, and adds a block when none has
 * room; Reset starts again from the first block without freeing any.
 */
#include "import/xml_arena.h"

#include <algorithm>
#include <cstring>

namespace trelvo {

void* XmlArena::Allocate(size_t bytes, size_t alignment) {
  // The kept blocks in order; one too small for the request is passed over.
  while (current_ < blocks_.size()) {
    const Block& block = blocks_[current_];
    // Rounds used_ up to the alignment, which the mask needs to be a power of two: used 13 and
    // alignment 8 give (13 + 7) & ~7 = 16.
    const size_t start = (used_ + alignment - 1) & ~(alignment - 1);
    if (start + bytes <= block.size) {
      used_ = start + bytes;
      return block.data.get() + start;
    }
    ++current_;
    used_ = 0;
  }
  // The extra alignment bytes leave room for the rounding, so the call that follows fits the
  // request into the new block.
  const size_t size = std::max(kBlock, bytes + alignment);
  blocks_.push_back({std::make_unique_for_overwrite<std::byte[]>(size), size});
  return Allocate(bytes, alignment);
}

std::string_view XmlArena::Copy(std::string_view text) {
  if (text.empty()) return {};
  char* copy = NewArray<char>(text.size());
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

void XmlArena::Reset() {
  current_ = 0;
  used_ = 0;
}

}  // namespace trelvo
