// GradientFillRect as a host calls it: the dispatch on the type, the linear types 1
// to 4 and their splits, and the colours' ignored high byte. Linear fills are checked
// on a 32-bit target, where the platform's fill does not dither.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "support/dib_surface.h"

namespace {

using namespace zipgfx_test;

// The high byte is zero, so the constant can be compared both with whole pixels and with pixels
// masked to 24 bits.
constexpr std::uint32_t kBackground32 = 0x00123456;
// CheckLinearPart reads pixels without clipping, so each rectangle in the linear table has to lie
// within 0 to 24 on both axes.
constexpr int kSize = 24;

// |value - end| no more than one row's step of a linear run from start to end over n rows.
bool WithinOneStep(int value, int start, int end, int n) {
  // The last line stops about one step short of the end colour. From 0 to 255 over 16 lines the
  // allowance is 255 / 16 + 1 = 16, so 239 or more passes; the 1 absorbs the division's
  // truncation. With n = 1 the allowance covers the whole run, so a single line in the start
  // colour passes. n must not be zero.
  return std::abs(value - end) <= std::abs(end - start) / n + 1;
}

// Both ends count and may come in either order, so one test serves rising, falling and constant
// channels.
bool Between(int value, int a, int b) { return (value >= a && value <= b) || (value >= b && value <= a); }

// One linear part: lines (rows when vertical, columns otherwise) of one colour, the
// first line start itself, every channel moving steadily towards its value in end
// and the last line within one step of it.
void CheckLinearPart(const DibSurface& target, const RECT& part, bool vertical, COLORREF start, COLORREF end,
                     const char* name) {
  const int lines = vertical ? part.bottom - part.top : part.right - part.left;
  const int length = vertical ? part.right - part.left : part.bottom - part.top;
  // An empty part is legitimate: a split of a one-line rectangle leaves nothing before the split.
  // Returning here also keeps zero out of WithinOneStep's division.
  if (lines <= 0 || length <= 0) return;
  const Channels s = ChannelsOfColor(start);
  const Channels e = ChannelsOfColor(end);
  Channels previous = s;
  for (int line = 0; line < lines; ++line) {
    const auto at = [&](int along) {
      return vertical ? target.Pixel(part.left + along, part.top + line)
                      : target.Pixel(part.left + line, part.top + along);
    };
    // The top byte of a 32-bit pixel holds no colour, so it is masked off before painted pixels
    // are compared.
    const std::uint32_t first = at(0) & 0xFFFFFF;
    for (int along = 1; along < length; ++along) {
      ASSERT_EQ(at(along) & 0xFFFFFF, first) << name << ": line " << line << " is not one colour at " << along;
    }
    const Channels c = ChannelsOfRgb32(first);
    if (line == 0) {
      EXPECT_EQ(first, ToRgb32(start) & 0xFFFFFF) << name << ": the first line is not the start colour";
    }
    // Comparing with the previous line rather than the start catches a step backwards as well as
    // an overshoot; equal neighbours pass, as a narrow colour range over many lines repeats
    // values.
    EXPECT_TRUE(Between(c.red, previous.red, e.red) && Between(c.green, previous.green, e.green) &&
                Between(c.blue, previous.blue, e.blue))
        << name << ": line " << line << " does not move towards the end colour";
    if (line == lines - 1) {
      EXPECT_TRUE(WithinOneStep(c.red, s.red, e.red, lines) && WithinOneStep(c.green, s.green, e.green, lines) &&
                  WithinOneStep(c.blue, s.blue, e.blue, lines))
          << name << ": the last line is not next to the end colour";
    }
    previous = c;
  }
}

TEST(LinearGradient, LinesSplitsAndEndColours) {
  struct Case {
    const char* name;
    RECT rect;
    int type;
    COLORREF c1, c2;
    LONG split;  // the split row (type 2) or column (type 4)
  };
  // The split is the near edge plus half the size, rounded down, so an odd line goes to the second
  // part: height 5 from row 0 splits at 2, into 2 and 3 rows. Types 1 and 3 don't read the field.
  const Case cases[] = {
      {"type 1", {2, 3, 12, 19}, 1, 0x000000, 0xFFFFFF, 0},
      {"type 1, one colour", {0, 0, 7, 9}, 1, 0x3366CC, 0x3366CC, 0},
      {"type 1, one row", {4, 4, 9, 5}, 1, 0x102030, 0xF0E0D0, 0},
      {"type 3", {1, 2, 21, 8}, 3, 0xFF8000, 0x0080FF, 0},
      {"type 3, one column", {4, 4, 5, 9}, 3, 0x102030, 0xF0E0D0, 0},
      {"type 2, height 5", {1, 0, 9, 5}, 2, 0x000000, 0xFFFFFF, 2},
      {"type 2, height 16", {3, 4, 20, 20}, 2, 0xFF0000, 0x00FF00, 12},
      {"type 2, one row", {2, 6, 10, 7}, 2, 0x000000, 0xFFFFFF, 6},
      {"type 4, width 9", {0, 1, 9, 6}, 4, 0x0000FF, 0xFFFF00, 4},
      {"type 4, width 20", {2, 2, 22, 10}, 4, 0x204060, 0xA0C0E0, 12},
      {"type 4, one column", {5, 2, 6, 11}, 4, 0x000000, 0xFFFFFF, 5},
  };
  for (const Case& c : cases) {
    DibSurface target(kSize, kSize, DibSurface::kRgb32);
    ASSERT_TRUE(target.IsValid());
    target.FillWith(kBackground32);
    const RECT rect = c.rect;
    GradientFillRect(target.Dc(), &rect, c.c1, c.c2, c.type);
    EXPECT_TRUE(EqualRect(&rect, &c.rect)) << c.name << ": the caller's rectangle changed";

    const RECT& r = c.rect;
    switch (c.type) {
      case 1:
      case 3:
        CheckLinearPart(target, r, c.type == 1, c.c1, c.c2, c.name);
        break;
      case 2:
        // The second part runs back from c2, so the split line itself must be exactly c2. For the
        // one-row case the split equals the top: the first part is empty and the only row is c2,
        // not c1.
        CheckLinearPart(target, RECT{r.left, r.top, r.right, c.split}, true, c.c1, c.c2, c.name);
        CheckLinearPart(target, RECT{r.left, c.split, r.right, r.bottom}, true, c.c2, c.c1, c.name);
        break;
      case 4:
        CheckLinearPart(target, RECT{r.left, r.top, c.split, r.bottom}, false, c.c1, c.c2, c.name);
        CheckLinearPart(target, RECT{c.split, r.top, r.right, r.bottom}, false, c.c2, c.c1, c.name);
        break;
    }
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) continue;
        // Unmasked on purpose: outside the rectangle even the unused top byte must survive.
        ASSERT_EQ(target.Pixel(x, y), kBackground32) << c.name << ": pixel (" << x << ", " << y << ") outside";
      }
    }
  }
}

TEST(GradientFillRect, TypesOutsideOneToNineAndNullArgumentsPaintNothing) {
  const RECT rect = {2, 2, 14, 14};
  // Both neighbours of the valid range, and the extremes, where arithmetic on the type could wrap.
  const int rejected[] = {0, 10, -1, 11, 100, INT_MIN, INT_MAX};
  for (int type : rejected) {
    DibSurface target(16, 16, DibSurface::kRgb32);
    target.FillWith(kBackground32);
    GradientFillRect(target.Dc(), &rect, 0x000000, 0xFFFFFF, type);
    EXPECT_EQ(target.Pixels(), std::vector<std::uint32_t>(16 * 16, kBackground32)) << "type " << type;
  }
  for (int type = 1; type <= 9; ++type) {
    DibSurface target(16, 16, DibSurface::kRgb32);
    target.FillWith(kBackground32);
    GradientFillRect(target.Dc(), nullptr, 0x000000, 0xFFFFFF, type);
    // With no device context nothing can reach the target, so this call and the next only show
    // that a null one is survived; the pixel check bears on the call above.
    GradientFillRect(nullptr, &rect, 0x000000, 0xFFFFFF, type);
    GradientFillRect(nullptr, nullptr, 0x000000, 0xFFFFFF, type);
    EXPECT_EQ(target.Pixels(), std::vector<std::uint32_t>(16 * 16, kBackground32)) << "null rectangle, type " << type;
  }
}

TEST(GradientFillRect, EmptyRectanglesPaintNothing) {
  // Zero width, zero height, then both at once.
  const RECT rects[] = {{5, 3, 5, 12}, {3, 5, 12, 5}, {7, 7, 7, 7}};
  for (const RECT& rect : rects) {
    for (int type = 1; type <= 9; ++type) {
      DibSurface target(16, 16, DibSurface::kRgb32);
      target.FillWith(kBackground32);
      GradientFillRect(target.Dc(), &rect, 0x000000, 0xFFFFFF, type);
      EXPECT_EQ(target.Pixels(), std::vector<std::uint32_t>(16 * 16, kBackground32))
          << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "), type " << type;
    }
  }
}

TEST(GradientFillRect, BitsTwentyFourToThirtyOneAreIgnored) {
  const RECT rect = {1, 2, 20, 15};
  for (int type = 1; type <= 9; ++type) {
    DibSurface plain(kSize, kSize, DibSurface::kRgb32);
    DibSurface marked(kSize, kSize, DibSurface::kRgb32);
    plain.FillWith(kBackground32);
    marked.FillWith(kBackground32);
    GradientFillRect(plain.Dc(), &rect, 0x00336699, 0x00CC9933, type);
    // The two marks differ, and 0x01 matters most: in a COLORREF given to GDI it denotes a palette
    // index, so an unmasked colour could come out as something else entirely.
    GradientFillRect(marked.Dc(), &rect, 0xFF336699, 0x01CC9933, type);
    EXPECT_EQ(marked.Pixels(), plain.Pixels()) << "type " << type;
  }
}

// A rectangle too wide for any bitmap description cannot have a scratch bitmap:
// types 5 to 9 fill it with the average colour instead, and leave the target's
// background colour set to it.
TEST(GradientFillRect, DiagonalTypesFallBackToTheAverageColour) {
  // Starting at 0 keeps right - left at INT_MAX without overflow; the target's 24 columns clip
  // what is painted.
  const RECT rect = {0, 2, INT_MAX, 6};
  for (int type = 5; type <= 9; ++type) {
    DibSurface target(kSize, 8, DibSurface::kRgb32);
    target.FillWith(kBackground32);
    // The mark in the second colour's high byte checks that the fallback ignores it too.
    GradientFillRect(target.Dc(), &rect, 0x00FF8040, 0xFF000000, type);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // Each channel's average is cut down: 0xFF and 0 give 0x7F, 0x80 gives 0x40, 0x40 gives
        // 0x20. This is not the ramps' midpoint, which rounds towards the first colour and would
        // give 0x80 for the first of these.
        const std::uint32_t expected = (y >= 2 && y < 6) ? ToRgb32(0x007F4020) : kBackground32;
        ASSERT_EQ(target.Pixel(x, y) & 0xFFFFFF, expected) << "type " << type << ", pixel (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(GetBkColor(target.Dc()), 0x007F4020u) << "type " << type;
  }
}

}  // namespace
