#include "bitmap/draw_image.h"

#include <algorithm>
#include <climits>

#include "gdi/gdi_objects.h"

namespace zipgfx {
namespace {

// The right or bottom edge of a clip rectangle. The sum is taken in 64 bits and
// held to the int range: an edge past it means "as far as coordinates go", where a
// sum that wrapped round would put the region on the other side of the origin and
// let the picture be drawn where the host asked for it not to be.
int EndOf(int origin, int size) {
  const long long end = static_cast<long long>(origin) + size;
  return static_cast<int>(std::clamp<long long>(end, INT_MIN, INT_MAX));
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

// Runs `draw` with the clip rectangle as the target's clip region, then leaves the
// target with no clip region at all (an earlier one is not restored). The result
// is that of deleting the region. A region that cannot be made (the process has
// used up its graphics objects) draws nothing and leaves the target as it was:
// selecting no region instead would remove all clipping and paint outside the
// rectangle the host asked to protect.
template <typename Draw>
BOOL DrawInsideClip(HDC target, const Area& clip, Draw draw) {
  GdiObject<HRGN> region(CreateRectRgn(clip.x, clip.y, EndOf(clip.x, clip.width), EndOf(clip.y, clip.height)));
  if (!region) return FALSE;
  SelectClipRgn(target, region.Get());
  draw();
  SelectClipRgn(target, nullptr);
  return region.Delete();
}

}  // namespace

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

// The source-rectangle drawing of DrawBitmap inside a clip rectangle.
BOOL DrawClipped(HBITMAP bitmap, HDC target, const Area& dest, const Area& source, const Area& clip,
                 const Transparency& transparency) {
  return DrawInsideClip(target, clip, [&] { DrawBitmap(bitmap, target, dest, source, transparency); });
}

}  // namespace zipgfx
