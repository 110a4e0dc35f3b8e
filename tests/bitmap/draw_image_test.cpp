// The nine drawing exports, called as a host calls them, onto DIB-section targets
// whose pixels are read back and compared, pixel for pixel, with what a simple model
// of each export predicts. One table of cases drives all nine exports.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "support/dib_surface.h"

namespace {

using zipgfx_test::DibSection;
using zipgfx_test::DibSurface;
using Pixel565 = std::uint16_t;

// ---------------------------------------------------------------------------
// The source bitmaps. The 8 x 6 one has a different 5-6-5 colour in every pixel,
// magenta at (0, 0) and in a few other places, and green in a few others. The
// 16 x 12 one has the same colours in blocks of 4 x 4 pixels, so that shrinking
// gives the same result whichever pixel of a block the scaling keeps.

constexpr int kBitmapWidth = 8;
constexpr int kBitmapHeight = 6;
constexpr int kBlockSize = 4;
constexpr Pixel565 kMagenta = 0xF81F;
constexpr Pixel565 kGreen = 0x07E0;
constexpr COLORREF kMagentaKey = RGB(255, 0, 255);
constexpr COLORREF kGreenKey = RGB(0, 255, 0);
constexpr COLORREF kAbsentKey = RGB(8, 12, 16);  // 5-6-5 0x0862, in no pixel

Pixel565 SourcePixel(int x, int y) {
  struct Spot {
    int x, y;
    Pixel565 pixel;
  };
  static const Spot kSpots[] = {{0, 0, kMagenta}, {5, 1, kMagenta}, {5, 3, kMagenta}, {2, 4, kMagenta},
                                {7, 5, kMagenta}, {2, 2, kMagenta}, {6, 0, kGreen},   {4, 2, kGreen},
                                {1, 5, kGreen},   {1, 1, kGreen}};
  for (const Spot& spot : kSpots) {
    if (spot.x == x && spot.y == y) return spot.pixel;
  }
  // Red 2..23 and blue 16..28 never give magenta, green or a background pixel.
  return static_cast<Pixel565>(((2 + 3 * x) << 11) | ((4 + 9 * y) << 5) | (0x10 + x + y));
}

// 5-6-5 as the 8-bit channels of a 32-bit pixel (0x00RRGGBB): high bits repeated.
std::uint32_t Expand565(Pixel565 pixel) {
  const std::uint32_t r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

Pixel565 ToPixel565(COLORREF colour) {
  return static_cast<Pixel565>(((GetRValue(colour) >> 3) << 11) | ((GetGValue(colour) >> 2) << 5) |
                               (GetBValue(colour) >> 3));
}

// The bitmap the exports draw: a DIB section of its own, selected nowhere.
class SourceBitmap : public DibSection {
 public:
  explicit SourceBitmap(int blockSize) : DibSection(kBitmapWidth * blockSize, kBitmapHeight * blockSize, k565) {
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) SetPixelValue(x, y, SourcePixel(x / blockSize, y / blockSize));
    }
  }
  HBITMAP Get() const { return Bitmap(); }
};

// ---------------------------------------------------------------------------
// The target: a DIB section in a memory context, filled with a background whose
// pixels no source pixel can produce (blue 3, or 0x03 in 32 bits).

constexpr int kTargetWidth = 40;
constexpr int kTargetHeight = 30;

std::uint32_t Background(int x, int y, int bitsPerPixel) {
  if (bitsPerPixel == 16) return ((x % 32) << 11) | (((2 * y) % 64) << 5) | 3;
  return (static_cast<std::uint32_t>(x * 5) << 16) | (static_cast<std::uint32_t>(y * 7) << 8) | 0x03;
}

class Target {
 public:
  explicit Target(int bitsPerPixel)
      : bitsPerPixel_(bitsPerPixel),
        surface_(kTargetWidth, kTargetHeight, bitsPerPixel == 16 ? DibSurface::k565 : DibSurface::kRgb32) {
    for (int y = 0; y < kTargetHeight; ++y) {
      for (int x = 0; x < kTargetWidth; ++x) surface_.SetPixelValue(x, y, Background(x, y, bitsPerPixel));
    }
  }

  HDC Dc() const { return surface_.Dc(); }
  HBITMAP Bitmap() const { return surface_.Bitmap(); }
  // The raw pixel value, 16 bits or the 24 colour bits of 32.
  std::uint32_t At(int x, int y) const {
    const std::uint32_t pixel = surface_.Pixel(x, y);
    return bitsPerPixel_ == 16 ? pixel : pixel & 0x00FFFFFF;
  }

 private:
  int bitsPerPixel_;
  DibSurface surface_;
};

// ---------------------------------------------------------------------------
// The nine exports and what sets them apart.

struct Box {
  int x, y, width, height;
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// Whether p lies between origin and origin + size, which a region made of them
// puts in order. The far edge is the true sum held to the int range, so a clip
// that reaches past it reaches to the end of the coordinates on that side.
bool WithinClip(int p, int origin, int size) {
  const long long end = std::clamp<long long>(static_cast<long long>(origin) + size, INT_MIN, INT_MAX);
  return p >= std::min<long long>(origin, end) && p < std::max<long long>(origin, end);
}

bool ClipContains(const Box& clip, int x, int y) {
  return WithinClip(x, clip.x, clip.width) && WithinClip(y, clip.y, clip.height);
}

enum class Key { kNone, kTopLeft, kGiven };

// Every export called with the same arguments; each takes those it has.
using DrawCall = BOOL (*)(HBITMAP, HDC, const Box& dest, const Box& source, const Box& clip, COLORREF key);

struct Export {
  const char* name;
  bool takesSource;
  Key key;
  bool takesClip;
  DrawCall draw;
};

const Export kExports[] = {
    {"DrawImage", false, Key::kNone, false,
     [](HBITMAP b, HDC dc, const Box& d, const Box&, const Box&, COLORREF) {
       return DrawImage(b, dc, d.x, d.y, d.width, d.height);
     }},
    {"DrawImageTransparent", false, Key::kTopLeft, false,
     [](HBITMAP b, HDC dc, const Box& d, const Box&, const Box&, COLORREF) {
       return DrawImageTransparent(b, dc, d.x, d.y, d.width, d.height);
     }},
    {"DrawImageTransparentEx", false, Key::kGiven, false,
     [](HBITMAP b, HDC dc, const Box& d, const Box&, const Box&, COLORREF key) {
       return DrawImageTransparentEx(b, dc, d.x, d.y, d.width, d.height, key);
     }},
    {"DrawImage2", true, Key::kNone, false,
     [](HBITMAP b, HDC dc, const Box& d, const Box& s, const Box&, COLORREF) {
       return DrawImage2(b, dc, d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height);
     }},
    {"DrawImageTransparent2", true, Key::kTopLeft, false,
     [](HBITMAP b, HDC dc, const Box& d, const Box& s, const Box&, COLORREF) {
       return DrawImageTransparent2(b, dc, d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height);
     }},
    {"DrawImageTransparentEx2", true, Key::kGiven, false,
     [](HBITMAP b, HDC dc, const Box& d, const Box& s, const Box&, COLORREF key) {
       return DrawImageTransparentEx2(b, dc, d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height, key);
     }},
    {"DrawImageWithClip", true, Key::kNone, true,
     [](HBITMAP b, HDC dc, const Box& d, const Box& s, const Box& c, COLORREF) {
       return DrawImageWithClip(b, dc, d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height, c.x, c.y, c.width,
                                c.height);
     }},
    {"DrawImageTransparentWithClip", true, Key::kTopLeft, true,
     [](HBITMAP b, HDC dc, const Box& d, const Box& s, const Box& c, COLORREF) {
       return DrawImageTransparentWithClip(b, dc, d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height, c.x, c.y,
                                           c.width, c.height);
     }},
    {"DrawImageTransparentExWithClip", true, Key::kGiven, true,
     [](HBITMAP b, HDC dc, const Box& d, const Box& s, const Box& c, COLORREF key) {
       return DrawImageTransparentExWithClip(b, dc, d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height, c.x, c.y,
                                             c.width, c.height, key);
     }},
};

// ---------------------------------------------------------------------------
// The table. Whole-bitmap exports ignore the source rectangle, exports without a
// clip rectangle ignore the clip, and only the Ex exports use the key.

enum class BitmapArgument { kPixels, kBlocks, kNull, kInvalid, kBrush, kSelectedElsewhere };
enum class DcArgument { kTarget, kNull, kInvalid };

constexpr Box kEverywhere{0, 0, kTargetWidth, kTargetHeight};
constexpr Box kWholeBitmap{0, 0, kBitmapWidth, kBitmapHeight};

struct Case {
  const char* name;
  Box dest;
  Box source;
  Box clip;
  COLORREF key;
  int targetBits;
  std::optional<Box> earlierClip;  // the target's clip region before the call
  BitmapArgument bitmap;
  DcArgument dc;
};

constexpr BitmapArgument kPixels = BitmapArgument::kPixels;
constexpr BitmapArgument kBlocks = BitmapArgument::kBlocks;
constexpr DcArgument kTargetDc = DcArgument::kTarget;

constexpr COLORREF ColourOf(Pixel565 pixel) {
  return RGB((pixel >> 11) << 3, ((pixel >> 5) & 0x3F) << 2, (pixel & 0x1F) << 3);
}

// clang-format off
const Case kCases[] = {
    // name                                 dest             source         clip            key
    //                                      target bits, earlier clip, bitmap, device context
    {"EqualSizeCopy",                       {5, 4, 8, 6},    kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    {"EqualSizeCopyAt32Bits",               {5, 4, 8, 6},    kWholeBitmap,  kEverywhere,    kGreenKey,
                                            32, {}, kPixels, kTargetDc},
    {"PartlyOutsideTheTarget",              {35, 27, 8, 6},  kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    // The source rectangle leaves out (0, 0) and starts with green, which only the
    // Ex exports take for the key; the whole bitmap shrinks to half its size.
    {"SourceRectangleAtItsOwnSize",         {20, 10, 8, 6},  {4, 4, 8, 6},  kEverywhere,    kGreenKey,
                                            16, {}, kBlocks, kTargetDc},
    // Only the source rectangle's size decides between copying and scaling.
    {"SourceRectangleGrownToTheBitmapSize", {5, 4, 8, 6},    {2, 1, 4, 3},  kEverywhere,    kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    {"ScaledTwiceAsLarge",                  {3, 2, 16, 12},  kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    {"ScaledTwiceAsLargeAt32Bits",          {3, 2, 16, 12},  kWholeBitmap,  kEverywhere,    kGreenKey,
                                            32, {}, kPixels, kTargetDc},
    // One axis at its own size is still a scaling, never a plain copy.
    {"StretchedDownOnly",                   {5, 4, 8, 12},   kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    {"StretchedSidewaysOnly",               {5, 4, 16, 6},   kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    {"SourceRectangleScaledThreeTimes",     {10, 5, 24, 18}, {3, 2, 4, 3},  kEverywhere,    kMagentaKey,
                                            16, {}, kPixels, kTargetDc},
    // The Ex key is the colour of one block.
    {"ShrunkToHalfSize",                    {6, 7, 8, 6},    {0, 0, 16, 12}, kEverywhere,   ColourOf(SourcePixel(2, 1)),
                                            16, {}, kBlocks, kTargetDc},
    {"KeyInNoPixel",                        {5, 4, 8, 6},    kWholeBitmap,  kEverywhere,    kAbsentKey,
                                            16, {}, kPixels, kTargetDc},
    {"ClipCutsTheDestination",              {5, 4, 16, 12},  kWholeBitmap,  {9, 6, 7, 5},   kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    {"ZeroWidthClip",                       {5, 4, 8, 6},    kWholeBitmap,  {7, 5, 0, 4},   kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    // The platform puts the corners of a clip of negative size in order.
    {"ClipOfNegativeSize",                  {5, 4, 16, 12},  kWholeBitmap,  {16, 11, -7, -5}, kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    // Edges past the int range: one beyond its top reaches to the right or bottom
    // end of the coordinates, one beyond its bottom to the left or top end. An
    // edge that wrapped round would put the clip on the other side of its origin.
    {"ClipRightEdgePastTheIntRange",        {5, 4, 16, 12},  kWholeBitmap,  {9, 6, INT_MAX, 5}, kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    {"ClipBottomEdgePastTheIntRange",       {5, 4, 16, 12},  kWholeBitmap,  {9, 6, 7, INT_MAX}, kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    {"ClipBothEdgesPastTheIntRange",        {5, 4, 16, 12},  kWholeBitmap,  {9, 6, INT_MAX, INT_MAX}, kGreenKey,
                                            32, {}, kPixels, kTargetDc},
    {"ClipLeftEdgePastTheIntRange",         {5, 4, 16, 12},  kWholeBitmap,  {-1, 6, INT_MIN, 5}, kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    {"ClipTopEdgePastTheIntRange",          {5, 4, 16, 12},  kWholeBitmap,  {9, -1, 7, INT_MIN}, kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    // Size INT_MIN from a positive origin stays in range: from the origin leftwards.
    {"ClipOfTheLeastSizeFromAPositiveOrigin", {5, 4, 16, 12}, kWholeBitmap, {12, 6, INT_MIN, 5}, kGreenKey,
                                            16, {}, kPixels, kTargetDc},
    // Clip exports replace the target's clip region; the others draw inside it.
    {"TargetHadAClipRegion",                {5, 4, 8, 6},    kWholeBitmap,  {8, 0, 32, 30}, kGreenKey,
                                            16, Box{0, 0, 9, 30}, kPixels, kTargetDc},
    {"TargetHadAClipRegionAt32Bits",        {3, 2, 16, 12},  kWholeBitmap,  {0, 5, 40, 4},  kGreenKey,
                                            32, Box{10, 0, 30, 30}, kPixels, kTargetDc},
    {"NullBitmap",                          {5, 4, 8, 6},    kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, BitmapArgument::kNull, kTargetDc},
    {"InvalidBitmapHandle",                 {5, 4, 8, 6},    kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, BitmapArgument::kInvalid, kTargetDc},
    {"BrushInPlaceOfTheBitmap",             {5, 4, 16, 12},  kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, BitmapArgument::kBrush, kTargetDc},
    // A bitmap sits in one context at a time, so this one cannot be selected.
    {"BitmapSelectedElsewhere",             {5, 4, 16, 12},  kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, BitmapArgument::kSelectedElsewhere, kTargetDc},
    {"NullDeviceContext",                   {5, 4, 8, 6},    kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, kPixels, DcArgument::kNull},
    {"InvalidDeviceContext",                {5, 4, 8, 6},    kWholeBitmap,  kEverywhere,    kGreenKey,
                                            16, {}, kPixels, DcArgument::kInvalid},
};
// clang-format on

// What the target holds at (x, y) after the export drew the case.
std::uint32_t ExpectedPixel(const Export& e, const Case& c, int x, int y) {
  const std::uint32_t background = Background(x, y, c.targetBits);
  const bool blocks = c.bitmap == BitmapArgument::kBlocks;
  if ((c.bitmap != BitmapArgument::kPixels && !blocks) || c.dc != DcArgument::kTarget) return background;
  if (e.takesClip ? !ClipContains(c.clip, x, y) : c.earlierClip && !c.earlierClip->Contains(x, y)) return background;
  if (!c.dest.Contains(x, y)) return background;
  // Nearest neighbour: the cases grow by whole factors, and shrink only within blocks.
  const int blockSize = blocks ? kBlockSize : 1;
  const Box from = e.takesSource ? c.source : Box{0, 0, kBitmapWidth * blockSize, kBitmapHeight * blockSize};
  const int sx = from.x + (x - c.dest.x) * from.width / c.dest.width;
  const int sy = from.y + (y - c.dest.y) * from.height / c.dest.height;
  const Pixel565 pixel = SourcePixel(sx / blockSize, sy / blockSize);
  if (e.key == Key::kTopLeft && pixel == SourcePixel(0, 0)) return background;
  if (e.key == Key::kGiven && pixel == ToPixel565(c.key)) return background;
  return c.targetBits == 16 ? pixel : Expand565(pixel);
}

// Non-clip exports report deleting their memory context, which exists unless the
// target is no device context at all; clip exports report deleting their region.
BOOL ExpectedResult(const Export& e, const Case& c) { return e.takesClip || c.dc != DcArgument::kInvalid; }

class DrawImageExports : public ::testing::TestWithParam<std::tuple<Export, Case>> {};

TEST_P(DrawImageExports, DrawExactlyWhatTheModelPredicts) {
  const Export& e = std::get<0>(GetParam());
  const Case& c = std::get<1>(GetParam());
  Target target(c.targetBits);
  SourceBitmap source(c.bitmap == BitmapArgument::kBlocks ? kBlockSize : 1);
  ASSERT_NE(source.Get(), nullptr);
  ASSERT_NE(target.Dc(), nullptr);

  const int stretchMode = GetStretchBltMode(target.Dc());
  if (c.earlierClip) {
    HRGN earlier = CreateRectRgn(c.earlierClip->x, c.earlierClip->y, c.earlierClip->x + c.earlierClip->width,
                                 c.earlierClip->y + c.earlierClip->height);
    ASSERT_EQ(SelectClipRgn(target.Dc(), earlier), SIMPLEREGION);
    DeleteObject(earlier);  // the context holds a copy
  }
  HDC elsewhere = CreateCompatibleDC(nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
  HBITMAP bitmap = source.Get();
  switch (c.bitmap) {
    case BitmapArgument::kPixels:
    case BitmapArgument::kBlocks:
      break;
    case BitmapArgument::kNull:
      bitmap = nullptr;
      break;
    case BitmapArgument::kInvalid:
      bitmap = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(0x0BAD0F00));
      break;
    case BitmapArgument::kBrush:
      bitmap = reinterpret_cast<HBITMAP>(brush);
      break;
    case BitmapArgument::kSelectedElsewhere:
      ASSERT_NE(SelectObject(elsewhere, source.Get()), nullptr);
      break;
  }
  HDC dc = c.dc == DcArgument::kTarget ? target.Dc()
           : c.dc == DcArgument::kNull ? nullptr
                                       : reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x0BAD0D0C));

  EXPECT_EQ(e.draw(bitmap, dc, c.dest, c.source, c.clip, c.key) != FALSE, ExpectedResult(e, c) != FALSE);

  int wrong = 0;
  for (int y = 0; y < kTargetHeight; ++y) {
    for (int x = 0; x < kTargetWidth; ++x) {
      const std::uint32_t expected = ExpectedPixel(e, c, x, y), actual = target.At(x, y);
      if (actual != expected && ++wrong <= 5) {
        ADD_FAILURE() << e.name << " / " << c.name << ": pixel (" << x << ", " << y << ") is 0x" << std::hex << actual
                      << ", expected 0x" << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << e.name << " / " << c.name << ": pixels that differ";

  // The target keeps its own bitmap and stretch mode, and a clip export leaves it without any clip region.
  EXPECT_EQ(GetCurrentObject(target.Dc(), OBJ_BITMAP), target.Bitmap()) << e.name << " / " << c.name;
  EXPECT_EQ(GetStretchBltMode(target.Dc()), stretchMode) << e.name << " / " << c.name;
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  const int hasClip = GetClipRgn(target.Dc(), clip);
  DeleteObject(clip);
  EXPECT_EQ(hasClip, e.takesClip || !c.earlierClip ? 0 : 1) << e.name << " / " << c.name << ": GetClipRgn";

  // The bitmap was selected back out of the memory context: it selects elsewhere.
  if (c.bitmap == BitmapArgument::kPixels || c.bitmap == BitmapArgument::kBlocks) {
    HGDIOBJ previous = SelectObject(elsewhere, source.Get());
    EXPECT_NE(previous, nullptr) << e.name << " / " << c.name << ": bitmap still selected";
    if (previous != nullptr) SelectObject(elsewhere, previous);
  }
  DeleteDC(elsewhere);  // also releases the bitmap selected there
  DeleteObject(brush);
}

// The case with a clip rectangle smaller than the destination.
const Case& ClipCase() {
  for (const Case& c : kCases) {
    if (std::string(c.name) == "ClipCutsTheDestination") return c;
  }
  return kCases[0];
}

// More calls than a process has graphics handles (about 65,000 under wine): an
// export that left a memory context or region behind would run out before the end.
class DrawImageExport : public ::testing::TestWithParam<Export> {};

TEST_P(DrawImageExport, ReleasesWhatItCreatesOnEveryCall) {
  constexpr int kCalls = 70000;
  const Export& e = GetParam();
  const Case& c = ClipCase();
  SourceBitmap source(1);
  ASSERT_NE(source.Get(), nullptr);
  {
    Target scratch(c.targetBits);
    for (int call = 0; call < kCalls; ++call) {
      if (!e.draw(source.Get(), scratch.Dc(), c.dest, c.source, c.clip, c.key)) {
        FAIL() << e.name << ": call " << call << " failed";
      }
    }
  }
  // After all of them, a fresh target still gets the whole drawing.
  Target target(c.targetBits);
  ASSERT_NE(target.Dc(), nullptr) << e.name << ": no context left for a new target";
  EXPECT_TRUE(e.draw(source.Get(), target.Dc(), c.dest, c.source, c.clip, c.key)) << e.name;
  for (int y = 0; y < kTargetHeight; ++y) {
    for (int x = 0; x < kTargetWidth; ++x) {
      ASSERT_EQ(target.At(x, y), ExpectedPixel(e, c, x, y))
          << std::hex << e.name << ": pixel (" << std::dec << x << ", " << y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllNine, DrawImageExport, ::testing::ValuesIn(kExports),
                         [](const ::testing::TestParamInfo<Export>& info) { return std::string(info.param.name); });

std::string NameOf(const ::testing::TestParamInfo<DrawImageExports::ParamType>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(AllNine, DrawImageExports,
                         ::testing::Combine(::testing::ValuesIn(kExports), ::testing::ValuesIn(kCases)), NameOf);

}  // namespace
