// The 16-bit pixels of the library's bitmaps and scratch bitmaps, and the spans
// through which pixel code reads and writes them: pixel code touches nothing outside
// the spans it is given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zipgfx {

// Red in bits 11-15, green in bits 5-10, blue in bits 0-4.
using Pixel565 = std::uint16_t;

template <typename Pixel>
struct Span {
  Pixel* data = nullptr;
  std::size_t size = 0;
};
using PixelSpan = Span<Pixel565>;
using ConstPixelSpan = Span<const Pixel565>;

}  // namespace zipgfx
