// Types 5 to 9. The platform's fill paints horizontal and vertical ramps only, so the
// diagonal patterns are built in a private 5-6-5 scratch bitmap: two one-row fills
// give the half ramps, every pattern row is a window of them, and one blit copies
// the finished pattern to the target.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>

#include "gdi/dib_section_565.h"
#include "gdi/gdi_objects.h"
#include "gradient/diagonal_rows.h"
#include "gradient/gradient_colors.h"
#include "gradient/gradient_fill.h"
#include "gradient/gradient_types.h"

namespace zipgfx {
namespace {

constexpr int kSavedScratchRows = 2;

using PixelBuffer = std::unique_ptr<Pixel565[]>;

PixelBuffer AllocatePixels(std::size_t count) { return PixelBuffer(new (std::nothrow) Pixel565[count]); }

// The first rw pixels of scratch row 0 after one fill over columns 0 to rw (the
// fill's right edge, rw + 1, holds the end colour, so the ramp never reaches it).
void FillRamp(HDC memory, const Pixel565* row0, LONG rw, COLORREF from, COLORREF to, Pixel565* ramp) {
  const RECT span = {0, 0, rw + 1, 1};
  FillTwoColorRect(memory, span, from, to, GRADIENT_FILL_RECT_H);
  // The pixels are read directly next, so no drawing may still be queued.
  GdiFlush();
  CopyPixels(row0, static_cast<std::size_t>(rw), ramp);
}

}  // namespace

bool PaintDiagonalRect(HDC memory, Pixel565* pixels, int pitch, int rows, COLORREF c1, COLORREF c2, int type,
                       RECT area) {
  if (area.left < 0 || area.top < 0 || area.right > pitch || area.bottom > rows) return false;
  const LONG rw = area.right - area.left;
  const LONG rh = area.bottom - area.top;
  // The ramp fills leave no trace in the scratch, so an empty area needs none of them.
  if (rw <= 0 || rh <= 0) return true;

  const std::size_t width = static_cast<std::size_t>(rw);
  const std::size_t scratchWidth = static_cast<std::size_t>(pitch);
  const std::size_t scratchRows = static_cast<std::size_t>(rows);
  if (scratchWidth > SIZE_MAX / sizeof(Pixel565) / scratchRows) return false;
  const std::size_t savedCount = scratchWidth * (rows < kSavedScratchRows ? rows : kSavedScratchRows);

  PixelBuffer a = AllocatePixels(width);
  PixelBuffer b = AllocatePixels(width);
  PixelBuffer saved = AllocatePixels(savedCount);
  if (!a || !b || !saved) return false;

  // The ramps are painted into row 0 of the scratch, which may already hold the
  // first quarters of type 9; what was there comes back afterwards.
  CopyPixels(pixels, savedCount, saved.get());
  const COLORREF midpoint = MidpointColor(c1, c2);
  FillRamp(memory, pixels, rw, c1, midpoint, a.get());
  FillRamp(memory, pixels, rw, midpoint, c2, b.get());
  CopyPixels(saved.get(), savedCount, pixels);
  saved.reset();

  DiagonalRamps ramps;
  ramps.a = {a.get(), width};
  ramps.b = {b.get(), width};
  PixelBuffer aMirror;
  PixelBuffer bMirror;
  if (type == kGradientFromTopRight || type == kGradientFromBottomRight) {
    aMirror = AllocatePixels(width);
    bMirror = AllocatePixels(width);
    if (!aMirror || !bMirror) return false;
    MirrorRamp(ramps.a, {aMirror.get(), width});
    MirrorRamp(ramps.b, {bMirror.get(), width});
    ramps.aMirror = {aMirror.get(), width};
    ramps.bMirror = {bMirror.get(), width};
  }

  const std::size_t origin = static_cast<std::size_t>(area.top) * scratchWidth + static_cast<std::size_t>(area.left);
  const PixelSpan destination = {pixels + origin, scratchWidth * scratchRows - origin};
  return BuildDiagonalRows(type, ramps, rw, rh, destination, scratchWidth);
}

namespace {

// The pattern painted into the scratch and copied to the target; false, with the
// target untouched, when there is no scratch, it cannot be selected into the memory
// context (painting then would fill and copy the context's default 1 x 1 bitmap) or
// a working buffer cannot be allocated.
bool PaintThroughScratch(HDC target, const RECT* rect, HDC memory, HBITMAP scratch, PixelSpan pixels, COLORREF c1,
                         COLORREF c2, int type) {
  if (scratch == nullptr || pixels.data == nullptr) return false;
  // A scratch was made, so the sizes fit a bitmap description.
  const LONG w0 = rect->right - rect->left;
  const LONG h = rect->bottom - rect->top;
  const LONG w = (w0 + 1) & ~1;
  if (pixels.size < static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h)) return false;
  Selection selection(memory, scratch);
  if (!selection.Succeeded()) return false;
  if (type == kGradientFourQuarters) {
    // c1 meets in the centre. The fourth area ends at w0 - hw, not hw: with an odd
    // width it also covers column hw, the first of the third area, and writes it
    // again with the same values (type 6 is type 5 mirrored, on an area of the
    // same size).
    const LONG hw = w0 / 2;
    const LONG hh = h / 2;
    struct Quarter {
      RECT area;
      int type;
    };
    const Quarter quarters[] = {
        {{0, 0, hw, hh}, kGradientFromBottomRight},    // top left
        {{hw, 0, w0, hh}, kGradientFromBottomLeft},    // top right
        {{hw, hh, w0, h}, kGradientFromTopLeft},       // bottom right
        {{0, hh, w0 - hw, h}, kGradientFromTopRight},  // bottom left
    };
    for (const Quarter& quarter : quarters) {
      if (!PaintDiagonalRect(memory, pixels.data, w, h, c1, c2, quarter.type, quarter.area)) return false;
    }
  } else if (!PaintDiagonalRect(memory, pixels.data, w, h, c1, c2, type, RECT{0, 0, w0, h})) {
    return false;
  }
  BitBlt(target, rect->left, rect->top, w0, h, memory, 0, 0, SRCCOPY);
  return true;
}

}  // namespace

void FillThroughScratch(HDC target, const RECT* rect, HDC memory, HBITMAP scratch, PixelSpan pixels, COLORREF c1,
                        COLORREF c2, int type) {
  // A working buffer that cannot be allocated or a scratch that cannot be selected
  // gives the same fallback as a scratch bitmap that cannot be created.
  if (!PaintThroughScratch(target, rect, memory, scratch, pixels, c1, c2, type)) FillSolidAverage(target, rect, c1, c2);
}

void FillDiagonalGradient(HDC target, const RECT* rect, COLORREF c1, COLORREF c2, int type) {
  const std::int64_t width = static_cast<std::int64_t>(rect->right) - rect->left;
  const std::int64_t height = static_cast<std::int64_t>(rect->bottom) - rect->top;
  // An empty rectangle, or one whose right or bottom edge lies before its left or
  // top, paints nothing: a negative size never reaches an allocation or a pixel loop.
  if (width <= 0 || height <= 0) return;
  const std::int64_t evenWidth = (width + 1) & ~static_cast<std::int64_t>(1);

  MemoryDC memory(target);
  PixelSpan pixels;
  GdiObject<HBITMAP> scratch;
  // A size that does not fit a bitmap description is a scratch bitmap that cannot be
  // made. The scratch is top-down: row 0 first in memory.
  if (memory && evenWidth <= INT32_MAX && height <= INT32_MAX) {
    scratch.Reset(
        CreateDibSection565(memory.Get(), static_cast<LONG>(evenWidth), -static_cast<LONG>(height), 0, &pixels));
  }
  FillThroughScratch(target, rect, memory.Get(), scratch.Get(), pixels, c1, c2, type);
  // The scratch bitmap is deleted before the memory context, its selection having
  // already put the context's previous bitmap back.
}

}  // namespace zipgfx
