// The nine drawing exports: each is one call of DrawBitmap or DrawClipped.
#include <zipgfx.h>

#include "bitmap/draw_image.h"

using zipgfx::Area;

extern "C" {

// std::nullopt tells DrawBitmap that the caller gave no source area, which keeps this call
// distinct from DrawImage2 with a source of four zeros.
BOOL WINAPI DrawImage(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, std::nullopt, zipgfx::kOpaque);
}

BOOL WINAPI DrawImageTransparent(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, std::nullopt, zipgfx::kTopLeftKey);
}

// The caller's colour goes through GivenKey, where DrawImageTransparent passes the constant
// kTopLeftKey and needs no colour argument; the two calls are otherwise the same.
BOOL WINAPI DrawImageTransparentEx(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest,
                                   COLORREF key) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, std::nullopt, zipgfx::GivenKey(key));
}

// The source values are passed on as given, so even zeros or negatives reach DrawBitmap as a
// present Area and never turn into the std::nullopt of DrawImage.
BOOL WINAPI DrawImage2(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                       int wSrc, int hSrc) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, Area{xSrc, ySrc, wSrc, hSrc},
                            zipgfx::kOpaque);
}

BOOL WINAPI DrawImageTransparent2(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest, int xSrc,
                                  int ySrc, int wSrc, int hSrc) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, Area{xSrc, ySrc, wSrc, hSrc},
                            zipgfx::kTopLeftKey);
}

// Under WINAPI on 32-bit x86 the callee removes the arguments from the stack, so a changed
// parameter list breaks hosts built against the previous one.
BOOL WINAPI DrawImageTransparentEx2(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest, int xSrc,
                                    int ySrc, int wSrc, int hSrc, COLORREF key) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, Area{xSrc, ySrc, wSrc, hSrc},
                            zipgfx::GivenKey(key));
}

// DrawClipped takes its areas in the order destination, source, clip. All are four ints, so a
// swapped pair would still compile. The source is not optional in the clip exports: a caller who
// wants the whole bitmap has to pass its extent.
BOOL WINAPI DrawImageWithClip(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest, int xSrc,
                              int ySrc, int wSrc, int hSrc, int xClip, int yClip, int wClip, int hClip) {
  return zipgfx::DrawClipped(bitmap, target, {xDest, yDest, wDest, hDest}, {xSrc, ySrc, wSrc, hSrc},
                             {xClip, yClip, wClip, hClip}, zipgfx::kOpaque);
}

BOOL WINAPI DrawImageTransparentWithClip(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest,
                                         int xSrc, int ySrc, int wSrc, int hSrc, int xClip, int yClip, int wClip,
                                         int hClip) {
  return zipgfx::DrawClipped(bitmap, target, {xDest, yDest, wDest, hDest}, {xSrc, ySrc, wSrc, hSrc},
                             {xClip, yClip, wClip, hClip}, zipgfx::kTopLeftKey);
}

// The key follows the clip values here, not the source values as in DrawImageTransparentEx2; in
// both it is the last parameter.
BOOL WINAPI DrawImageTransparentExWithClip(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest,
                                           int xSrc, int ySrc, int wSrc, int hSrc, int xClip, int yClip, int wClip,
                                           int hClip, COLORREF key) {
  return zipgfx::DrawClipped(bitmap, target, {xDest, yDest, wDest, hDest}, {xSrc, ySrc, wSrc, hSrc},
                             {xClip, yClip, wClip, hClip}, zipgfx::GivenKey(key));
}

}  // extern "C"
