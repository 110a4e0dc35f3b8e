// The pictures a skin holds, as BMP files: buttons, strips of button states and
// bars, and backgrounds, drawn from fixed seeds in the layouts skins are stored in.
// The timing program under wine loads them through UnzipBitmap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workloads.h"

namespace zipgfx_bench {

enum class SkinLayout : std::uint8_t {
  k24Bit,  // BI_RGB, 24 bits a pixel
  k8Bit,   // BI_RGB, 8-bit indices into a colour table of 252 colours
  kRle8,   // the same indices as an RLE8 stream of runs, an end of line after every row
  k565,    // BI_BITFIELDS with the 5-6-5 masks
};

const char* DescribeSkinLayout(SkinLayout layout);

enum class SkinPicture : std::uint8_t {
  kButton,      // a bevelled face in a vertical gradient, a border, a label of glyphs
  kStateStrip,  // four states of one button side by side (normal, hover, pressed, disabled)
  kBar,         // a long bar: a gradient track with tick marks
  kBackground,  // a backdrop gradient, bevelled panels, a smooth photograph-like area
};

// A BMP of width x height (top row first, a positive height) in the given layout.
Bytes MakeSkinBmp(SkinPicture picture, std::uint32_t width, std::uint32_t height, SkinLayout layout,
                  std::uint64_t seed);

struct SkinEntry {
  std::string name;
  Bytes bmp;
  bool deflated;
  std::uint32_t width;
  std::uint32_t height;
};

// A skin of 149 entries: 120 buttons of 12-140 x 10-48, 24 strips (12 of button
// states, 12 bars) and 5 backgrounds from 320 x 240 to 1280 x 800; in 24-bit, 8-bit,
// RLE8 and 5-6-5, three in four deflated. The same bytes on every run.
std::vector<SkinEntry> MakeSkin();

}  // namespace zipgfx_bench
