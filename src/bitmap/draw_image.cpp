// The drawing exports (not yet drawing: each reports a failed clean-up).
#include <zipgfx.h>

extern "C" {
BOOL WINAPI DrawImage(HBITMAP, HDC, int, int, int, int) { return FALSE; }
BOOL WINAPI DrawImageTransparent(HBITMAP, HDC, int, int, int, int) { return FALSE; }
BOOL WINAPI DrawImageTransparentEx(HBITMAP, HDC, int, int, int, int, COLORREF) { return FALSE; }
BOOL WINAPI DrawImage2(HBITMAP, HDC, int, int, int, int, int, int, int, int) { return FALSE; }
BOOL WINAPI DrawImageTransparent2(HBITMAP, HDC, int, int, int, int, int, int, int, int) { return FALSE; }
BOOL WINAPI DrawImageTransparentEx2(HBITMAP, HDC, int, int, int, int, int, int, int, int, COLORREF) {
  return FALSE;
}
BOOL WINAPI DrawImageWithClip(HBITMAP, HDC, int, int, int, int, int, int, int, int, int, int, int, int) {
  return FALSE;
}
BOOL WINAPI DrawImageTransparentWithClip(HBITMAP, HDC, int, int, int, int, int, int, int, int, int, int, int,
                                         int) {
  return FALSE;
}
BOOL WINAPI DrawImageTransparentExWithClip(HBITMAP, HDC, int, int, int, int, int, int, int, int, int, int, int,
                                           int, COLORREF) {
  return FALSE;
}
}
