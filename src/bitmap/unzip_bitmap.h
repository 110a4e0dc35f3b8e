// The bitmap UnzipBitmap makes of a BMP entry. Windows only: it creates DIB sections.
#pragma once

#include <windows.h>

#include "bitmap/unzip_bmp.h"

namespace zipgfx {

// Loads the BMP entry name and makes a 5-6-5 DIB section of the even width from it:
// converted from the entry's layout, or (convert false) with the stored rows as they
// are. width and height receive the file's biWidth and biHeight; they stay so when
// no bitmap can be made of a sound header (it cannot be created, or the raw path
// cannot take its rows), and are 0 when the entry does not load or its header does
// not check out. Null when no bitmap is made.
HBITMAP UnzipBitmapEntry(CUnzipBmp* archive, LPCWSTR name, bool convert, LONG* width, LONG* height);

}  // namespace zipgfx
