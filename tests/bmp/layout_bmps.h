// Every BMP layout the converted path reads, each with the exact bitmap it must give:
// files written by Pillow and ImageMagick (their pixels worked out from the tools'
// source pictures) and files built byte by byte for what those tools do not write.
// Also the lying files of those layouts, each with what it must give instead. Shared
// by the tests of the converters (natively too) and of the exports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bmp/bmp_header.h"
#include "support/check_printers.h"
#include "support/test_files.h"

namespace zipgfx_test {

using Words = std::vector<std::uint16_t>;

struct LayoutBmp {
  std::string name;
  Bytes entry;
  std::int32_t width;  // as UnzipBitmap reports it
  std::int32_t height;
  Words pixels;  // the bitmap's memory: rows of the even width, the first stored row first
  Words raw;     // the raw path's bitmap memory; empty when that path refuses the entry
};

std::vector<LayoutBmp> LayoutBmps();

// A lying file of the new layouts. Some are refused (reason is the converted path's
// refusal); the others load, and then pixels is the bitmap's memory.
struct LyingLayoutBmp {
  std::string name;
  Bytes entry;
  zipgfx::BmpCheck reason;  // kOk when the entry loads
  Words pixels;
  std::int32_t width;  // as the info header stores them
  std::int32_t height;
};

std::vector<LyingLayoutBmp> LyingLayoutBmps();

// What the converted path reports as width and height when it refuses an entry for a
// reason: the file's values when the header was sound but the layout has no
// conversion, 0 for a header that does not check out.
bool RefusalKeepsFileSizes(zipgfx::BmpCheck reason);

}  // namespace zipgfx_test
