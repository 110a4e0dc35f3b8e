// The internal painters on their own: the solid average fill, PaintDiagonalRect
// on a scratch bitmap whose other pixels must survive the ramp fills it makes in
// row 0, and the diagonal painting given a scratch bitmap that may not be usable.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/dib_section_565.h"
#include "gradient/gradient_fill.h"
#include "support/dib_surface.h"

namespace {

using namespace zipgfx_test;

constexpr std::uint32_t kBackground32 = 0x00123456;
constexpr std::uint32_t kBackground565 = 0x5A5A;

TEST(FillSolidAverage, PaintsTheAverageAndLeavesItAsTheBackgroundColour) {
  struct Case {
    COLORREF c1, c2, average;
  };
  const Case cases[] = {
      {0x00FFFFFF, 0x00000000, 0x007F7F7F},
      {0x00010101, 0x00020202, 0x00010101},
      {0x00FF8040, 0x00000000, 0x007F4020},  // red 0x40, green 0x80, blue 0xFF against black
      {0xFF0000FF, 0x80FF0000, 0x007F007F},  // bits 24-31 play no part
  };
  const RECT rect = {3, 2, 11, 7};
  for (const Case& c : cases) {
    DibSurface target(14, 10, DibSurface::kRgb32);
    target.FillWith(kBackground32);
    zipgfx::FillSolidAverage(target.Dc(), &rect, c.c1, c.c2);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 14; ++x) {
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        ASSERT_EQ(target.Pixel(x, y) & 0xFFFFFF, inside ? ToRgb32(c.average) : kBackground32)
            << std::hex << c.c1 << " and " << c.c2 << std::dec << ", pixel (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(GetBkColor(target.Dc()), c.average) << std::hex << c.c1 << " and " << c.c2;
  }
}

TEST(FillLinearGradient, OnlyTypesOneAndThreePaint) {
  const RECT rect = {0, 0, 8, 8};
  for (int type : {0, 2, 4, 5, 9, -1}) {
    DibSurface target(8, 8, DibSurface::kRgb32);
    target.FillWith(kBackground32);
    zipgfx::FillLinearGradient(target.Dc(), &rect, 0x000000, 0xFFFFFF, type);
    EXPECT_EQ(target.Pixels(), std::vector<std::uint32_t>(64, kBackground32)) << "type " << type;
  }
}

// The scratch is the 5-6-5 surface itself: only the area changes, and row 0, where
// the ramps are painted, comes back as it was (a one-row scratch included).
TEST(PaintDiagonalRect, WritesOnlyItsAreaAndRestoresRowZero) {
  struct Case {
    const char* name;
    int width, height;
    RECT area;
    int type;
  };
  const Case cases[] = {
      {"lower right", 8, 5, {3, 2, 8, 5}, 5},
      {"lower left, mirrored", 8, 5, {0, 1, 5, 5}, 6},
      {"top row of a tall scratch", 6, 9, {2, 0, 6, 3}, 7},
      {"one-row scratch", 10, 1, {4, 0, 10, 1}, 8},
  };
  for (const Case& c : cases) {
    DibSurface scratch(c.width, c.height, DibSurface::k565);
    const int pitch = (c.width + 1) & ~1;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < pitch; ++x) scratch.SetPixelValue(x, y, kBackground565 + y * pitch + x);
    }
    std::vector<zipgfx::Pixel565> before;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < pitch; ++x) before.push_back(static_cast<zipgfx::Pixel565>(scratch.Pixel(x, y)));
    }
    DIBSECTION section = {};
    ASSERT_EQ(GetObjectW(GetCurrentObject(scratch.Dc(), OBJ_BITMAP), sizeof(section), &section), sizeof(section));
    auto* pixels = static_cast<zipgfx::Pixel565*>(section.dsBm.bmBits);
    ASSERT_TRUE(zipgfx::PaintDiagonalRect(scratch.Dc(), pixels, pitch, c.height, 0x000000, 0xFFFFFF, c.type, c.area))
        << c.name;
    bool changedInside = false;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < pitch; ++x) {
        const bool inside = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
        const auto now = static_cast<zipgfx::Pixel565>(scratch.Pixel(x, y));
        if (inside) {
          changedInside |= now != before[y * pitch + x];
        } else {
          ASSERT_EQ(now, before[y * pitch + x]) << c.name << ": pixel (" << x << ", " << y << ") outside the area";
        }
      }
    }
    EXPECT_TRUE(changedInside) << c.name;
  }
}

TEST(PaintDiagonalRect, RefusesAnAreaOutsideTheScratch) {
  DibSurface scratch(6, 4, DibSurface::k565);
  DIBSECTION section = {};
  ASSERT_EQ(GetObjectW(GetCurrentObject(scratch.Dc(), OBJ_BITMAP), sizeof(section), &section), sizeof(section));
  auto* pixels = static_cast<zipgfx::Pixel565*>(section.dsBm.bmBits);
  const RECT areas[] = {{0, 0, 7, 4}, {0, 0, 6, 5}, {-1, 0, 3, 3}, {0, -1, 3, 3}};
  for (const RECT& area : areas) {
    EXPECT_FALSE(zipgfx::PaintDiagonalRect(scratch.Dc(), pixels, 6, 4, 0x000000, 0xFFFFFF, 5, area))
        << "(" << area.left << ", " << area.top << ", " << area.right << ", " << area.bottom << ")";
  }
}

// Without a scratch bitmap it can select into the memory context (none was made, or
// the one given is selected into another context) the rectangle gets the average
// colour, which is left as the target's background colour; with one it gets the
// pattern that FillDiagonalGradient paints.
TEST(FillThroughScratch, FallsBackToTheAverageWithoutASelectableScratch) {
  enum class Scratch { kNone, kSelectedElsewhere, kSelectable };
  struct Case {
    const char* name;
    Scratch scratch;
  };
  const Case cases[] = {
      {"no scratch", Scratch::kNone},
      {"scratch selected into another context", Scratch::kSelectedElsewhere},
      {"selectable scratch", Scratch::kSelectable},
  };
  const RECT rect = {2, 1, 7, 5};  // 5 x 4: a scratch 6 wide
  const COLORREF c1 = 0x00FF8040;
  const COLORREF c2 = 0x00000000;
  const COLORREF average = 0x007F4020;
  for (int type = 5; type <= 9; ++type) {
    DibSurface expected(10, 7, DibSurface::kRgb32);
    expected.FillWith(kBackground32);
    zipgfx::FillDiagonalGradient(expected.Dc(), &rect, c1, c2, type);
    for (const Case& c : cases) {
      DibSurface target(10, 7, DibSurface::kRgb32);
      target.FillWith(kBackground32);
      HDC memory = CreateCompatibleDC(target.Dc());
      ASSERT_NE(memory, nullptr);
      DibSurface elsewhere(6, 4, DibSurface::k565);
      elsewhere.FillWith(kBackground565);
      HBITMAP own = nullptr;
      HBITMAP scratch = nullptr;
      zipgfx::PixelSpan pixels;
      if (c.scratch == Scratch::kSelectedElsewhere) {
        scratch = static_cast<HBITMAP>(GetCurrentObject(elsewhere.Dc(), OBJ_BITMAP));
        DIBSECTION section = {};
        ASSERT_EQ(GetObjectW(scratch, sizeof(section), &section), sizeof(section));
        pixels = {static_cast<zipgfx::Pixel565*>(section.dsBm.bmBits), 6 * 4};
      } else if (c.scratch == Scratch::kSelectable) {
        own = scratch = zipgfx::CreateDibSection565(memory, 6, -4, 0, &pixels);
        ASSERT_NE(scratch, nullptr);
      }
      // Windows refuses to delete a bitmap still selected, so the context must hold its
      // own bitmap again afterwards (wine would delete the scratch all the same).
      const HGDIOBJ ownBitmap = GetCurrentObject(memory, OBJ_BITMAP);
      zipgfx::FillThroughScratch(target.Dc(), &rect, memory, scratch, pixels, c1, c2, type);
      EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), ownBitmap)
          << c.name << ", type " << type << ": the scratch is still selected";
      if (c.scratch == Scratch::kSelectable) {
        EXPECT_EQ(target.Pixels(), expected.Pixels()) << c.name << ", type " << type;
      } else {
        for (int y = 0; y < 7; ++y) {
          for (int x = 0; x < 10; ++x) {
            const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            ASSERT_EQ(target.Pixel(x, y) & 0xFFFFFF, inside ? ToRgb32(average) : kBackground32)
                << c.name << ", type " << type << ", pixel (" << x << ", " << y << ")";
          }
        }
        EXPECT_EQ(GetBkColor(target.Dc()), average) << c.name << ", type " << type;
      }
      // Another context's bitmap is neither painted nor taken from it.
      EXPECT_EQ(elsewhere.Pixels(), std::vector<std::uint32_t>(6 * 4, kBackground565)) << c.name << ", type " << type;
      if (own != nullptr) {
        EXPECT_TRUE(DeleteObject(own)) << c.name << ": the scratch is no longer selected";
      }
      DeleteDC(memory);
    }
  }
}

}  // namespace
