// The one place where the library makes a 5-6-5 DIB section: the bitmaps of
// UnzipBitmap and the scratch bitmaps of the diagonal gradients. Windows only.
#pragma once

#include <windows.h>

#include "base/pixel565.h"

namespace zipgfx {

// A 16-bit BI_BITFIELDS DIB section with the 5-6-5 masks, width pixels to a row and
// |height| rows: top-down (row 0 first in memory) for a negative height, bottom-up
// for a positive one, as BITMAPINFOHEADER has it. An even width keeps the rows free
// of padding, so that a pixel's place is row * width + column. sizeImage becomes
// biSizeImage (0 lets the system compute it). pixels receives the section's memory,
// as large as the system reports it. Null, with pixels empty, when the section
// cannot be made or its memory cannot be measured.
HBITMAP CreateDibSection565(HDC dc, LONG width, LONG height, DWORD sizeImage, PixelSpan* pixels);

}  // namespace zipgfx
