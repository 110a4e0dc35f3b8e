// Types 5 to 9 through the DLL on a 5-6-5 DIB-section target, where the blit of the
// scratch bitmap is an exact copy. Every pixel is predicted from half ramps that the
// test makes itself with the same platform fill (the platform may round or dither
// them as it likes, but equal fills give equal ramps), placed by the window formula
// of each type, quarter by quarter for type 9.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/dib_surface.h"

namespace {

using namespace zipgfx_test;

constexpr std::uint32_t kBackground565 = 0x5A5A;
constexpr int kTargetWidth = 48;
constexpr int kTargetHeight = 96;

int EvenWidth(int width) { return (width + 1) & ~1; }

COLORREF Midpoint(COLORREF c1, COLORREF c2) {
  COLORREF m = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int v1 = static_cast<int>((c1 >> shift) & 0xFF);
    const int v2 = static_cast<int>((c2 >> shift) & 0xFF);
    m |= static_cast<COLORREF>(v1 - (v1 - v2) / 2) << shift;
  }
  return m;
}

// k(i) = trunc(i * (rw / rh)), every operation in single precision.
int RowShift(int i, int rw, int rh) {
  volatile float width = static_cast<float>(rw);
  volatile float height = static_cast<float>(rh);
  volatile float step = width / height;
  volatile float row = static_cast<float>(i);
  volatile float product = row * step;
  return static_cast<int>(product);
}

// The first rw pixels of row 0 of a 5-6-5 bitmap like the scratch after one fill over
// columns 0 to rw.
std::vector<Pixel565> PlatformRamp(int scratchWidth, int scratchHeight, int rw, COLORREF from, COLORREF to) {
  DibSurface scratch(scratchWidth, scratchHeight, DibSurface::k565);
  PlatformGradientFill(scratch.Dc(), RECT{0, 0, rw + 1, 1}, from, to, GRADIENT_FILL_RECT_H);
  std::vector<Pixel565> ramp;
  for (int x = 0; x < rw; ++x) ramp.push_back(static_cast<Pixel565>(scratch.Pixel(x, 0)));
  return ramp;
}

// The full ramp S of an area rw wide: A (c1 towards the midpoint) then B (midpoint towards c2).
std::vector<Pixel565> FullRamp(int scratchWidth, int scratchHeight, int rw, COLORREF c1, COLORREF c2) {
  const COLORREF m = Midpoint(c1, c2);
  std::vector<Pixel565> s = PlatformRamp(scratchWidth, scratchHeight, rw, c1, m);
  const std::vector<Pixel565> b = PlatformRamp(scratchWidth, scratchHeight, rw, m, c2);
  s.insert(s.end(), b.begin(), b.end());
  return s;
}

// Paints one area of the predicted scratch by the formula of its type.
void PredictArea(std::vector<Pixel565>* scratch, int w, int h, RECT area, int type, COLORREF c1, COLORREF c2) {
  const int rw = area.right - area.left;
  const int rh = area.bottom - area.top;
  if (rw <= 0 || rh <= 0) return;
  const std::vector<Pixel565> s = FullRamp(w, h, rw, c1, c2);
  for (int i = 0; i < rh; ++i) {
    const int k = RowShift(i, rw, rh);
    for (int x = 0; x < rw; ++x) {
      int index = 0;
      switch (type) {
        case 5:
          index = k + x;
          break;
        case 6:
          index = rw - 1 + k - x;
          break;
        case 7:
          index = rw - k + x;
          break;
        case 8:
          index = 2 * rw - 1 - k - x;
          break;
      }
      (*scratch)[(area.top + i) * w + area.left + x] = s[index];
    }
  }
}

// The scratch bitmap as the pattern of a w0 x h rectangle leaves it, w = even width.
std::vector<Pixel565> PredictScratch(int w0, int h, int type, COLORREF c1, COLORREF c2) {
  const int w = EvenWidth(w0);
  std::vector<Pixel565> scratch(w * h, 0);
  if (type != 9) {
    PredictArea(&scratch, w, h, RECT{0, 0, w0, h}, type, c1, c2);
  } else {
    const int hw = w0 / 2;
    const int hh = h / 2;
    PredictArea(&scratch, w, h, RECT{0, 0, hw, hh}, 8, c1, c2);
    PredictArea(&scratch, w, h, RECT{hw, 0, w0, hh}, 7, c1, c2);
    PredictArea(&scratch, w, h, RECT{hw, hh, w0, h}, 5, c1, c2);
    PredictArea(&scratch, w, h, RECT{0, hh, w0 - hw, h}, 6, c1, c2);
  }
  return scratch;
}

struct Geometry {
  const char* name;
  RECT rect;
  COLORREF c1, c2;
};

const Geometry kGeometries[] = {
    {"5 x 3", {3, 2, 8, 5}, 0x000000, 0xFFFFFF},          {"4 x 3", {0, 0, 4, 3}, 0xFFFFFF, 0x000000},
    {"5 x 4", {10, 10, 15, 14}, 0x123456, 0xFEDCBA},      {"width 1", {7, 1, 8, 12}, 0x0080FF, 0xFF8000},
    {"height 1", {1, 7, 14, 8}, 0x203040, 0xE0D0C0},      {"1 x 1", {5, 5, 6, 6}, 0x00FF00, 0xFF00FF},
    {"2 x 2", {5, 5, 7, 7}, 0x00FF00, 0xFF00FF},          {"2 x 82", {1, 3, 3, 85}, 0x000000, 0xFFFFFF},
    {"square 6", {20, 20, 26, 26}, 0x4080C0, 0xC08040},   {"odd 7 x 5", {2, 2, 9, 7}, 0x00FFFF, 0x0000FF},
    {"odd 37 x 23", {5, 40, 42, 63}, 0x102030, 0xF0E0D0}, {"wide 47 x 9", {1, 70, 48, 79}, 0xFFFFFF, 0x336699},
    {"tall 9 x 90", {30, 3, 39, 93}, 0x996633, 0x000000}, {"partly off the target", {-3, -2, 6, 5}, 0x000000, 0xFFFFFF},
};

// Paints each geometry with each of types 5 to 9 and checks every pixel of the
// target: the prediction inside the rectangle, the background elsewhere.
TEST(DiagonalGradient, EveryPixelMatchesThePrediction) {
  for (const Geometry& g : kGeometries) {
    for (int type = 5; type <= 9; ++type) {
      DibSurface target(kTargetWidth, kTargetHeight, DibSurface::k565);
      ASSERT_TRUE(target.IsValid());
      target.FillWith(kBackground565);
      GradientFillRect(target.Dc(), &g.rect, g.c1, g.c2, type);

      const int w0 = g.rect.right - g.rect.left;
      const int h = g.rect.bottom - g.rect.top;
      const std::vector<Pixel565> scratch = PredictScratch(w0, h, type, g.c1, g.c2);
      int mismatches = 0;
      for (int y = 0; y < kTargetHeight && mismatches < 5; ++y) {
        for (int x = 0; x < kTargetWidth && mismatches < 5; ++x) {
          const bool inside = x >= g.rect.left && x < g.rect.right && y >= g.rect.top && y < g.rect.bottom;
          const std::uint32_t expected =
              inside ? scratch[(y - g.rect.top) * EvenWidth(w0) + (x - g.rect.left)] : kBackground565;
          const std::uint32_t actual = target.Pixel(x, y);
          if (actual != expected) {
            ++mismatches;
            ADD_FAILURE() << g.name << ", type " << type << ", pixel (" << x << ", " << y << "): 0x" << std::hex
                          << actual << ", expected 0x" << expected;
          }
        }
      }
    }
  }
}

// The worked examples row by row, with Aj and Bj the half ramps of an area rw wide.
TEST(DiagonalGradient, WorkedExamples) {
  struct Case {
    const char* name;
    int width, height, type, rw;
    const char* rows;
  };
  const Case cases[] = {
      {"5 x 3, type 5", 5, 3, 5, 5, "A0 A1 A2 A3 A4 / A1 A2 A3 A4 B0 / A3 A4 B0 B1 B2"},
      {"5 x 3, type 6", 5, 3, 6, 5, "A4 A3 A2 A1 A0 / B0 A4 A3 A2 A1 / B2 B1 B0 A4 A3"},
      {"5 x 3, type 7", 5, 3, 7, 5, "B0 B1 B2 B3 B4 / A4 B0 B1 B2 B3 / A2 A3 A4 B0 B1"},
      {"5 x 3, type 8", 5, 3, 8, 5, "B4 B3 B2 B1 B0 / B3 B2 B1 B0 A4 / B1 B0 A4 A3 A2"},
      {"4 x 3, type 9", 4, 3, 9, 2, "B1 B0 B0 B1 / A1 A0 A0 A1 / B0 A1 A1 B0"},
      {"width 1, type 5", 1, 3, 5, 1, "A0 / A0 / A0"},
      {"width 1, type 6", 1, 3, 6, 1, "A0 / A0 / A0"},
      {"width 1, type 7", 1, 3, 7, 1, "B0 / B0 / B0"},
      {"width 1, type 8", 1, 3, 8, 1, "B0 / B0 / B0"},
      {"height 1, type 5", 4, 1, 5, 4, "A0 A1 A2 A3"},
      {"height 1, type 6", 4, 1, 6, 4, "A3 A2 A1 A0"},
      {"height 1, type 7", 4, 1, 7, 4, "B0 B1 B2 B3"},
      {"height 1, type 8", 4, 1, 8, 4, "B3 B2 B1 B0"},
      {"type 9 one pixel wide", 1, 4, 9, 1, "B0 / B0 / A0 / A0"},
      {"type 9 one row high", 5, 1, 9, 3, "A2 A1 A0 A1 A2"},
  };
  const COLORREF c1 = 0x000000;
  const COLORREF c2 = 0xFFFFFF;
  for (const Case& c : cases) {
    const std::vector<Pixel565> s = FullRamp(EvenWidth(c.width), c.height, c.rw, c1, c2);
    std::ostringstream expected;
    std::istringstream tokens(c.rows);
    int x = 0, y = 0;
    DibSurface target(c.width + 2, c.height + 2, DibSurface::k565);
    target.FillWith(kBackground565);
    const RECT rect = {1, 1, 1 + c.width, 1 + c.height};
    GradientFillRect(target.Dc(), &rect, c1, c2, c.type);
    for (std::string token; tokens >> token;) {
      if (token == "/") {
        ++y, x = 0;
        continue;
      }
      const int j = std::stoi(token.substr(1));
      const Pixel565 pixel = s[(token[0] == 'A' ? 0 : c.rw) + j];
      EXPECT_EQ(target.Pixel(1 + x, 1 + y), pixel)
          << c.name << ", row " << y << ", column " << x << " (" << token << ")";
      ++x;
    }
  }
}

TEST(DiagonalGradient, TwoBy82Row41HasTheShiftZero) {
  const std::vector<Pixel565> s = FullRamp(2, 82, 2, 0x000000, 0xFFFFFF);
  ASSERT_NE(s[1], s[2]) << "A1 and B0 must differ for the row to show its shift";
  DibSurface target(2, 82, DibSurface::k565);
  const RECT rect = {0, 0, 2, 82};
  GradientFillRect(target.Dc(), &rect, 0x000000, 0xFFFFFF, 5);
  EXPECT_EQ(target.Pixel(0, 41), s[0]);
  EXPECT_EQ(target.Pixel(1, 41), s[1]);
  EXPECT_EQ(target.Pixel(0, 42), s[1]);
  EXPECT_EQ(target.Pixel(1, 42), s[2]);
}

// Types 7 and 8 one pixel wide show the midpoint: 127 in every channel from black to
// white, 128 from white to black.
TEST(DiagonalGradient, MidpointRoundsTowardTheFirstColour) {
  const Pixel565 from127 = PlatformRamp(2, 3, 1, 0x7F7F7F, 0xFFFFFF)[0];
  const Pixel565 from128 = PlatformRamp(2, 3, 1, 0x808080, 0x000000)[0];
  ASSERT_NE(from127, from128);
  struct Case {
    COLORREF c1, c2;
    int type;
    Pixel565 expected;
  };
  const Case cases[] = {{0x000000, 0xFFFFFF, 7, from127},
                        {0xFFFFFF, 0x000000, 7, from128},
                        {0x000000, 0xFFFFFF, 8, from127},
                        {0xFFFFFF, 0x000000, 8, from128}};
  for (const Case& c : cases) {
    DibSurface target(2, 3, DibSurface::k565);
    const RECT rect = {0, 0, 1, 3};
    GradientFillRect(target.Dc(), &rect, c.c1, c.c2, c.type);
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(target.Pixel(0, y), c.expected) << std::hex << "c1 " << c.c1 << ", type " << std::dec << c.type;
    }
  }
}

// On a 32-bit target the pattern arrives as the platform converts 5-6-5 pixels: the
// same as blitting the predicted scratch there.
TEST(DiagonalGradient, ThirtyTwoBitTargetGetsTheConvertedPattern) {
  const RECT rect = {2, 3, 15, 12};
  const int w0 = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  for (int type = 5; type <= 9; ++type) {
    DibSurface target(20, 16, DibSurface::kRgb32);
    DibSurface expected(20, 16, DibSurface::kRgb32);
    target.FillWith(0x00123456);
    expected.FillWith(0x00123456);
    GradientFillRect(target.Dc(), &rect, 0x3070B0, 0xF0A010, type);

    const std::vector<Pixel565> scratch = PredictScratch(w0, h, type, 0x3070B0, 0xF0A010);
    DibSurface pattern(w0, h, DibSurface::k565);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w0; ++x) pattern.SetPixelValue(x, y, scratch[y * EvenWidth(w0) + x]);
    }
    BitBlt(expected.Dc(), rect.left, rect.top, w0, h, pattern.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(target.Pixels(), expected.Pixels()) << "type " << type;
  }
}

// Empty rectangles and rectangles turned inside out paint nothing for types 5 to 9.
TEST(DiagonalGradient, EmptyOrNegativeSizesPaintNothing) {
  const RECT rects[] = {{4, 4, 4, 10}, {4, 4, 10, 4}, {10, 4, 4, 10}, {4, 10, 10, 4}, {10, 10, 4, 4}};
  for (const RECT& rect : rects) {
    for (int type = 5; type <= 9; ++type) {
      DibSurface target(16, 16, DibSurface::k565);
      target.FillWith(kBackground565);
      const std::vector<std::uint32_t> before = target.Pixels();
      GradientFillRect(target.Dc(), &rect, 0x000000, 0xFFFFFF, type);
      EXPECT_EQ(target.Pixels(), before) << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", "
                                         << rect.bottom << "), type " << type;
    }
  }
}

}  // namespace
