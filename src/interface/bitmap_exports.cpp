// The bitmap exports. No exception crosses them: a failed allocation becomes the
// null result.
#include <zipgfx.h>

#include "bitmap/unzip_bitmap.h"

extern "C" HBITMAP WINAPI UnzipBitmap(HZIPARCHIVE archive, LPCWSTR name, LONG* width, LONG* height, BOOL convert) {
  LONG ignoredWidth = 0, ignoredHeight = 0;
  if (width == nullptr) width = &ignoredWidth;
  if (height == nullptr) height = &ignoredHeight;
  *width = 0;
  *height = 0;
  if (archive == nullptr) return nullptr;
  try {
    // Only the low byte of the flag counts.
    return zipgfx::UnzipBitmapEntry(reinterpret_cast<zipgfx::CUnzipBmp*>(archive), name, (convert & 0xFF) != 0, width,
                                    height);
  } catch (...) {
    *width = 0;
    *height = 0;
    return nullptr;
  }
}

extern "C" BOOL WINAPI CloseBitmap(HBITMAP bitmap) { return bitmap != nullptr && DeleteObject(bitmap); }
