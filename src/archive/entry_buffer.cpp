#include "archive/entry_buffer.h"

#include <new>

namespace zipgfx {

std::uint8_t* EntryBuffer::Reserve(std::uint32_t size) {
  if (size == 0) size = 1;
  if (size <= capacity_) return bytes_.get();
  // The old block goes first, so that growing never holds both.
  Release();
  bytes_.reset(new (std::nothrow) std::uint8_t[size]);
  if (bytes_) capacity_ = size;
  return bytes_.get();
}

void EntryBuffer::Release() {
  bytes_.reset();
  capacity_ = 0;
}

}  // namespace zipgfx
