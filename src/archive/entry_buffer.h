// A buffer that keeps its memory from one entry to the next: an entry inflated into
// it finds its pages already there, which a new block of the entry's size would have
// to fault in page by page.
#pragma once

#include <cstdint>
#include <memory>

namespace zipgfx {

class EntryBuffer {
 public:
  // At least size bytes (one, for size 0), grown when it holds fewer, and null when
  // they cannot be had; what it held is gone either way once it grows. A failed growth
  // leaves it empty.
  std::uint8_t* Reserve(std::uint32_t size);
  // The bytes it holds, whatever was asked of it last.
  std::uint32_t Capacity() const { return capacity_; }
  // Gives its memory back.
  void Release();

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::uint32_t capacity_ = 0;
};

}  // namespace zipgfx
