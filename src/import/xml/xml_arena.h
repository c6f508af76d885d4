#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace trelvo {

// Bump allocation for one document tree: everything is freed at once by Reset,
// which keeps the blocks for the next document. An arena that ends hands its
// blocks to a pool shared by the next ones (up to a limit), so a reader made
// for each file does not ask the system for fresh memory every time.
class XmlArena {
 public:
  XmlArena() = default;
  ~XmlArena();
  XmlArena(const XmlArena&) = delete;
  XmlArena& operator=(const XmlArena&) = delete;

  void* Allocate(size_t bytes, size_t alignment) {
    const size_t start = (used_ + alignment - 1) & ~(alignment - 1);
    if (start + bytes <= block_size_) {
      used_ = start + bytes;
      return block_ + start;
    }
    return AllocateInNextBlock(bytes, alignment);
  }

  // Objects kept here are never destroyed one by one.
  template <typename T, typename... Args>
  T* New(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<T>);
    return new (Allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
  }
  template <typename T>
  T* NewArray(size_t count) {
    static_assert(std::is_trivially_destructible_v<T>);
    return static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
  }
  std::string_view Copy(std::string_view text);

  // Frees everything at once; the blocks are kept for the next document.
  void Reset();

 private:
  struct Block {
    std::unique_ptr<std::byte[]> data;
    size_t size;
  };
  static constexpr size_t kBlock = 64 * 1024;

  void* AllocateInNextBlock(size_t bytes, size_t alignment);

  std::vector<Block> blocks_;
  size_t current_ = 0;          // the block being filled
  size_t used_ = 0;             // in that block
  std::byte* block_ = nullptr;  // that block's memory and size
  size_t block_size_ = 0;
};

}  // namespace trelvo
