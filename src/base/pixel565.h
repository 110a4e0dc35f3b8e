// The 16-bit pixels of the library's bitmaps and scratch bitmaps, and the spans
// through which pixel code reads and writes them: pixel code touches nothing outside
// the spans it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zipgfx {

// Red in bits 11-15, green in bits 5-10, blue in bits 0-4.
using Pixel565 = std::uint16_t;

// The channel masks of a 5-6-5 pixel, as BI_BITFIELDS describes them.
constexpr std::uint32_t kRedMask565 = 0xF800;
constexpr std::uint32_t kGreenMask565 = 0x07E0;
constexpr std::uint32_t kBlueMask565 = 0x001F;

template <typename Pixel>
struct Span {
  Pixel* data = nullptr;
  std::size_t size = 0;
};
using PixelSpan = Span<Pixel565>;
using ConstPixelSpan = Span<const Pixel565>;

// count pixels from source to target, which must not overlap. A count of 0 touches
// neither pointer, so either may then be null or one past the end.
inline void CopyPixels(const Pixel565* source, std::size_t count, Pixel565* target) {
  if (count != 0) std::memcpy(target, source, count * sizeof(Pixel565));
}

}  // namespace zipgfx
