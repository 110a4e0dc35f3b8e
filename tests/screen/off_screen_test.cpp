// Windows partly off the screen, and drawing that crosses every edge of the client
// area (a gradient larger than the window, pictures half outside it, clip rectangles
// reaching past it): nothing lands outside the window, and nothing crashes.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <algorithm>

#include "screen/screen_support.h"

namespace {

using namespace zipgfx_screen;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
const COLORREF kBackdrop = RGB(0x00, 0xFF, 0x00);  // exact at 16 bits too
constexpr std::uint32_t kBackdropRgb = 0x00FF00;
constexpr std::uint32_t kBackdrop565 = 0x07E0;

void FillSolid(HDC dc, COLORREF colour, int width, int height) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
}

void CrossEveryEdge(HDC dc, HBITMAP badge) {
  FillSolid(dc, RGB(0x33, 0x66, 0x99), kWidth, kHeight);
  const RECT beyond{-30, -20, kWidth + 30, kHeight + 25};
  GradientFillRect(dc, &beyond, RGB(0xFF, 0x6B, 0x35), RGB(0x1B, 0x3A, 0x5C), 5);
  const RECT lowerHalf{-10, kHeight / 2, kWidth + 10, kHeight + 40};
  GradientFillRect(dc, &lowerHalf, RGB(0xE0, 0xAA, 0xFF), RGB(0x3C, 0x09, 0x6C), 1);
  DrawImage(badge, dc, -20, -16, 48, 48);
  DrawImageTransparent(badge, dc, kWidth - 30, kHeight / 2, 96, 96);
  DrawImageTransparentWithClip(badge, dc, kWidth - 60, kHeight - 40, 96, 96, 0, 0, 48, 48, kWidth - 50, kHeight - 30,
                               200, 200);
  DrawImageWithClip(badge, dc, 20, -30, 48, 48, 0, 0, 48, 48, 10, -40, 60, 60);
  DrawImageTransparentExWithClip(badge, dc, -30, 70, 96, 96, 0, 0, 48, 48, -100, 60, 140, 500, RGB(0x21, 0x41, 0xA5));
}

struct Placement {
  const char* name;
  int x;  // the window's screen position; a negative or large one puts part of it off the screen
  int y;
};

TEST(OffScreen, NothingIsDrawnOutsideTheClientArea) {
  ASSERT_EQ(CheckDisplay(), "");
  const Display display = AskedDisplay();
  LoadedBitmap badge(L"zipgfx-sample.zip", L"images/badge.bmp");
  ASSERT_NE(badge.Get(), nullptr);
  const bool deep = display.depth == 24;
  const Format format = deep ? Format::kRgb32 : Format::k565;
  const std::uint32_t backdrop = deep ? kBackdropRgb : kBackdrop565;
  // Wine's TransparentBlt onto a 16-bit window rounds some 5-6-5 values by a step
  // (see window_pixels_test.cpp); everything else matches exactly.
  const int steps = deep ? 0 : 1;

  // Covers the whole screen in one colour, so that any stray pixel shows.
  SceneWindow backdropWindow(0, 0, display.width, display.height,
                             [&](HDC dc) { FillSolid(dc, kBackdrop, display.width, display.height); });
  Surface dib(kWidth, kHeight, format);
  CrossEveryEdge(dib.Dc(), badge.Get());
  const Pixels expected = Read(dib);

  const Placement placements[] = {
      {"on the screen", 300, 200},
      {"over the bottom-right corner", display.width - 70, display.height - 50},
      {"over the top-left corner", -90, -60},
      {"over the right edge", display.width - 100, 300},
  };
  for (const Placement& place : placements) {
    SceneWindow window(place.x, place.y, kWidth, kHeight, [&](HDC dc) { CrossEveryEdge(dc, badge.Get()); });
    ASSERT_GE(window.paints, 1) << place.name;
    // Again through GetDC outside WM_PAINT.
    HDC dc = GetDC(window.Handle());
    CrossEveryEdge(dc, badge.Get());
    ReleaseDC(window.Handle(), dc);

    const RECT shown{std::max(place.x, 0), std::max(place.y, 0), std::min(place.x + kWidth, display.width),
                     std::min(place.y + kHeight, display.height)};
    auto check = [&](const Pixels& screen) -> std::string {
      int stray = 0;
      std::string firstStray;
      Pixels inside;  // the part of the window on the screen, beside the DIB's same part
      Pixels wanted;
      inside.width = wanted.width = shown.right - shown.left;
      inside.height = wanted.height = shown.bottom - shown.top;
      for (int y = 0; y < display.height; ++y) {
        for (int x = 0; x < display.width; ++x) {
          const std::uint32_t pixel = screen.At(x, y);
          if (x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom) {
            inside.values.push_back(pixel);
            wanted.values.push_back(expected.At(x - place.x, y - place.y));
          } else if (pixel != backdrop && stray++ == 0) {
            firstStray = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(pixel);
          }
        }
      }
      if (stray > 0) return std::to_string(stray) + " pixels drawn outside the window, first at " + firstStray;
      const std::string difference = FirstDifference(inside, wanted, steps);
      return difference.empty() ? "" : "the shown part differs from the DIB: " + difference;
    };
    EXPECT_EQ(CheckScreen(0, 0, display.width, display.height, format, check), "") << place.name;
  }
}

}  // namespace
