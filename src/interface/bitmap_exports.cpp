// The bitmap exports.
#include <zipgfx.h>

extern "C" HBITMAP WINAPI UnzipBitmap(HZIPARCHIVE, LPCWSTR, LONG* width, LONG* height, BOOL) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  return nullptr;
}

extern "C" BOOL WINAPI CloseBitmap(HBITMAP bitmap) { return bitmap != nullptr && DeleteObject(bitmap); }
