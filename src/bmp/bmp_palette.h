// The colour table of palette and run-length layouts, turned into 5-6-5 once per
// image, and the forms of it that the row loops look pixels up in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/byte_reader.h"
#include "base/pixel565.h"
#include "bmp/bmp_header.h"

namespace zipgfx {

// The colour table in 5-6-5, by stored index: a pixel is one look-up. The indices
// past the entries the file holds (before its rows) are black.
struct Palette565 {
  Pixel565 colors[256] = {};
};
Palette565 MakePalette565(const BmpHeader& header, const ByteReader& entry);

// Every two 8-bit indices, read as one 16-bit value (the left one in the low byte), to
// both their colours (the left one in the low half), so that 8-bit rows look up two
// pixels at a time. 256 KiB, worth making only for a picture of kWorthwhilePixels or
// more; empty (Get() null) when made without a palette or when its memory cannot be
// had, and the rows then look colours up one at a time.
class ColorPairs {
 public:
  static constexpr std::uint64_t kWorthwhilePixels = 1u << 18;

  ColorPairs() = default;
  explicit ColorPairs(const Palette565& palette);

  const std::uint32_t* Get() const { return pairs_.get(); }

 private:
  static constexpr std::size_t kPairs = 1u << 16;
  std::unique_ptr<std::uint32_t[]> pairs_;
};

// The first kColors colours of a palette split into their low and high bytes, for the
// byte shuffles that look up 16 or 32 pixels at once (16 colours) and the byte
// permutes that look up 64 (all 256); aligned so that no vector load of them crosses a
// cache line.
template <std::size_t kColors>
struct alignas(kColors < 64 ? kColors : 64) ColorBytes {
  std::uint8_t low[kColors];
  std::uint8_t high[kColors];
};
template <std::size_t kColors>
ColorBytes<kColors> SplitColorBytes(const Palette565& palette) {
  ColorBytes<kColors> bytes;
  for (std::size_t i = 0; i < kColors; ++i) {
    bytes.low[i] = static_cast<std::uint8_t>(palette.colors[i] & 0xFF);
    bytes.high[i] = static_cast<std::uint8_t>(palette.colors[i] >> 8);
  }
  return bytes;
}
using NibblePalette = ColorBytes<16>;
using SplitPalette = ColorBytes<256>;

// The pixels of every byte of 1-, 2- or 4-bit indices, leftmost pixel (in the byte's
// most significant bits) first, made once per image, so that a byte of indices is one
// look-up.
template <unsigned kBits>
struct ByteColors {
  static constexpr unsigned kPerByte = 8 / kBits;
  alignas(64) Pixel565 pixels[256][kPerByte];  // so that no byte's pixels cross a cache line

  explicit ByteColors(const Palette565& palette) {
    constexpr unsigned kIndexMask = (1u << kBits) - 1;
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (unsigned i = 0; i < kPerByte; ++i) {
        pixels[byte][i] = palette.colors[byte >> (8 - kBits * (i + 1)) & kIndexMask];
      }
    }
  }

  // width pixels of a row from its first byte in.
  void ExpandRow(const std::uint8_t* in, Pixel565* out, std::size_t width) const {
    std::size_t x = 0;
    for (; x + kPerByte <= width; x += kPerByte) CopyPixels(pixels[in[x / kPerByte]], kPerByte, out + x);
    if (x < width) CopyPixels(pixels[in[x / kPerByte]], width - x, out + x);
  }
};

// The two colours of a run code's value in one word, the first pixel's in the low
// half: an RLE8 run repeats its index's colour, an RLE4 run alternates the colours of
// its byte's two indices, left one first. A run's pixels are then the word repeated.
struct RunColors {
  std::uint32_t pairs[256] = {};
};
RunColors MakeRunColors(const Palette565& palette, unsigned bitsPerIndex);

// count pixels of a run's colours (a RunColors word), one at a time.
inline void FillRunPixels(std::uint32_t colors, Pixel565* out, std::size_t count) {
  const Pixel565 pair[2] = {static_cast<Pixel565>(colors), static_cast<Pixel565>(colors >> 16)};
  for (std::size_t i = 0; i < count; ++i) out[i] = pair[i & 1];
}

}  // namespace zipgfx
