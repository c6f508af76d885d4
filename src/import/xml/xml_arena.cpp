#include "import/xml/xml_arena.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace trelvo {
namespace {

// Blocks of arenas that have ended, for the next ones.
struct BlockPool {
  static constexpr size_t kLimit = 64 * 1024 * 1024;
  std::mutex mutex;
  std::vector<std::pair<std::unique_ptr<std::byte[]>, size_t>> blocks;
  size_t bytes = 0;
};

BlockPool& Pool() {
  static BlockPool pool;
  return pool;
}

// A pooled block of at least the size, or a new one.
std::pair<std::unique_ptr<std::byte[]>, size_t> TakeBlock(size_t size) {
  BlockPool& pool = Pool();
  {
    std::lock_guard lock(pool.mutex);
    for (auto it = pool.blocks.begin(); it != pool.blocks.end(); ++it) {
      if (it->second >= size) {
        auto block = std::move(*it);
        pool.blocks.erase(it);
        pool.bytes -= block.second;
        return block;
      }
    }
  }
  return {std::make_unique_for_overwrite<std::byte[]>(size), size};
}

}  // namespace

XmlArena::~XmlArena() {
  BlockPool& pool = Pool();
  std::lock_guard lock(pool.mutex);
  for (Block& block : blocks_) {
    if (pool.bytes + block.size > BlockPool::kLimit) break;
    pool.bytes += block.size;
    pool.blocks.emplace_back(std::move(block.data), block.size);
  }
}

void* XmlArena::AllocateInNextBlock(size_t bytes, size_t alignment) {
  // The kept blocks in order; one too small for the request is passed over.
  for (size_t next = block_ == nullptr ? 0 : current_ + 1; next < blocks_.size(); ++next) {
    if (blocks_[next].size >= bytes + alignment) {
      current_ = next;
      block_ = blocks_[next].data.get();
      block_size_ = blocks_[next].size;
      used_ = 0;
      return Allocate(bytes, alignment);
    }
  }
  auto [data, size] = TakeBlock(std::max(kBlock, bytes + alignment));
  blocks_.push_back({std::move(data), size});
  current_ = blocks_.size() - 1;
  block_ = blocks_.back().data.get();
  block_size_ = size;
  used_ = 0;
  return Allocate(bytes, alignment);
}

std::string_view XmlArena::Copy(std::string_view text) {
  if (text.empty()) return {};
  char* copy = NewArray<char>(text.size());
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

void XmlArena::Reset() {
  // Back to the first kept block, if there is one.
  current_ = 0;
  used_ = 0;
  block_ = blocks_.empty() ? nullptr : blocks_[0].data.get();
  block_size_ = blocks_.empty() ? 0 : blocks_[0].size;
}

}  // namespace trelvo
