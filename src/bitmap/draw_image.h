// The drawing behind the nine drawing exports: each is one call of DrawBitmap or
// DrawClipped, so the memory context, the selection of the bitmap and the clip
// region are set up and torn down in one place for all of them. Nothing here
// allocates or throws. Windows only.
#pragma once

#include <windows.h>

#include <optional>

namespace zipgfx {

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

// The bitmap, or its source rectangle, drawn into the destination rectangle; the
// result is that of deleting the memory context.
BOOL DrawBitmap(HBITMAP bitmap, HDC target, const Area& dest, const std::optional<Area>& source,
                const Transparency& transparency);

// DrawBitmap of the source rectangle inside the clip rectangle, which leaves the
// target with no clip region; the result is that of deleting the region.
BOOL DrawClipped(HBITMAP bitmap, HDC target, const Area& dest, const Area& source, const Area& clip,
                 const Transparency& transparency);

}  // namespace zipgfx
