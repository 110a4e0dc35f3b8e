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

// The first 16 colours of a palette split into their low and high bytes, for byte
// shuffles that look up 16 or 32 pixels at once.
struct NibblePalette {
  std::uint8_t low[16] = {};
  std::uint8_t high[16] = {};
};
NibblePalette MakeNibblePalette(const Palette565& palette);

// All 256 colours split into their low and high bytes, for byte permutes that look
// up 64 pixels at once.
struct SplitPalette {
  std::uint8_t low[256] = {};
  std::uint8_t high[256] = {};
};
SplitPalette MakeSplitPalette(const Palette565& palette);

// The two colours of a run code's value in one word, the first pixel's in the low
// half: an RLE8 run repeats its index's colour, an RLE4 run alternates the colours of
// its byte's two indices, left one first. A run's pixels are then the word repeated.
struct RunColors {
  std::uint32_t pairs[256] = {};
};
RunColors MakeRunColors(const Palette565& palette, unsigned bitsPerIndex);

}  // namespace zipgfx
