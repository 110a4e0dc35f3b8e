// The nine drawing exports. Each is one call of DrawBitmap or DrawClipped, so the
// memory context, the selection of the bitmap and the clip region are set up and
// torn down in one place for all of them. Nothing here allocates or throws.
#include <zipgfx.h>

#include <optional>

#include "gdi/gdi_objects.h"

namespace zipgfx {
namespace {

// A rectangle as the drawing exports take it: origin and size.
struct Area {
  int x;
  int y;
  int width;
  int height;
};

// How source pixels reach the target: all of them, or all but those of a key
// colour, the key being the bitmap's top-left pixel or one the caller passes.
enum class KeyKind { kNone, kTopLeftPixel, kGiven };

struct Transparency {
  KeyKind kind;
  COLORREF key;
};

constexpr Transparency kOpaque{KeyKind::kNone, 0};
constexpr Transparency kTopLeftKey{KeyKind::kTopLeftPixel, 0};
constexpr Transparency GivenKey(COLORREF key) { return {KeyKind::kGiven, key}; }

// The right and bottom edge of a clip rectangle. The sum wraps as 32-bit
// arithmetic does instead of overflowing.
int EndOf(int origin, int size) {
  return static_cast<int>(static_cast<unsigned>(origin) + static_cast<unsigned>(size));
}

// Copies from the memory context, which holds the bitmap, onto the target. A copy
// of equal size is a plain BitBlt; only other sizes take the scaling path, whose
// filtering is left to the target's own stretch mode.
void CopyFromMemory(HDC memory, HBITMAP bitmap, HDC target, const Area& dest, const std::optional<Area>& source,
                    const Transparency& transparency) {
  Area from{0, 0, 0, 0};
  if (source) {
    from = *source;
  } else {
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    from = {0, 0, static_cast<int>(info.bmWidth), static_cast<int>(info.bmHeight)};
  }

  if (transparency.kind == KeyKind::kNone) {
    if (from.width == dest.width && from.height == dest.height) {
      BitBlt(target, dest.x, dest.y, dest.width, dest.height, memory, from.x, from.y, SRCCOPY);
    } else {
      StretchBlt(target, dest.x, dest.y, dest.width, dest.height, memory, from.x, from.y, from.width, from.height,
                 SRCCOPY);
    }
    return;
  }

  // The top-left key is the bitmap's own pixel at (0, 0), wherever the source
  // rectangle lies.
  const COLORREF key = transparency.kind == KeyKind::kTopLeftPixel ? GetPixel(memory, 0, 0) : transparency.key;
  TransparentBlt(target, dest.x, dest.y, dest.width, dest.height, memory, from.x, from.y, from.width, from.height, key);
}

// Draws the bitmap, or the source rectangle of it, into the destination rectangle.
// The result is that of deleting the memory context: the drawing itself is not
// reported. A bitmap that cannot be selected (null, invalid, already selected
// elsewhere, or of a format the context cannot take) draws nothing, where copying
// anyway would paint the memory context's default 1 x 1 monochrome bitmap. So does
// a handle of another kind of object: it selects, but leaves that bitmap in place.
BOOL DrawBitmap(HBITMAP bitmap, HDC target, const Area& dest, const std::optional<Area>& source,
                const Transparency& transparency) {
  MemoryDC memory(target);
  {
    Selection selection(memory.Get(), bitmap);
    if (selection.Succeeded() && GetCurrentObject(memory.Get(), OBJ_BITMAP) == bitmap) {
      CopyFromMemory(memory.Get(), bitmap, target, dest, source, transparency);
    }
  }
  return memory.Delete();
}

// Runs `draw` with the clip rectangle as the target's clip region, then leaves the
// target with no clip region at all (an earlier one is not restored). The result
// is that of deleting the region.
template <typename Draw>
BOOL DrawInsideClip(HDC target, const Area& clip, Draw draw) {
  GdiObject<HRGN> region(CreateRectRgn(clip.x, clip.y, EndOf(clip.x, clip.width), EndOf(clip.y, clip.height)));
  SelectClipRgn(target, region.Get());
  draw();
  SelectClipRgn(target, nullptr);
  return region.Delete();
}

// The source-rectangle drawing of DrawBitmap inside a clip rectangle.
BOOL DrawClipped(HBITMAP bitmap, HDC target, const Area& dest, const Area& source, const Area& clip,
                 const Transparency& transparency) {
  return DrawInsideClip(target, clip, [&] { DrawBitmap(bitmap, target, dest, source, transparency); });
}

}  // namespace
}  // namespace zipgfx

using zipgfx::Area;

extern "C" {

BOOL WINAPI DrawImage(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, std::nullopt, zipgfx::kOpaque);
}

BOOL WINAPI DrawImageTransparent(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, std::nullopt, zipgfx::kTopLeftKey);
}

BOOL WINAPI DrawImageTransparentEx(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest,
                                   COLORREF key) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, std::nullopt, zipgfx::GivenKey(key));
}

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

BOOL WINAPI DrawImageTransparentEx2(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest, int xSrc,
                                    int ySrc, int wSrc, int hSrc, COLORREF key) {
  return zipgfx::DrawBitmap(bitmap, target, {xDest, yDest, wDest, hDest}, Area{xSrc, ySrc, wSrc, hSrc},
                            zipgfx::GivenKey(key));
}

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

BOOL WINAPI DrawImageTransparentExWithClip(HBITMAP bitmap, HDC target, int xDest, int yDest, int wDest, int hDest,
                                           int xSrc, int ySrc, int wSrc, int hSrc, int xClip, int yClip, int wClip,
                                           int hClip, COLORREF key) {
  return zipgfx::DrawClipped(bitmap, target, {xDest, yDest, wDest, hDest}, {xSrc, ySrc, wSrc, hSrc},
                             {xClip, yClip, wClip, hClip}, zipgfx::GivenKey(key));
}

}  // extern "C"
