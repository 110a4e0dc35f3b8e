// Every drawing export and every gradient type paints the same pixels into a window
// on the display as into a DIB section of the display's format (32-bit on a 24-bit
// display, 5-6-5 on a 16-bit one): in WM_PAINT, on the device context of GetDC
// outside it, and as the display itself then shows the window.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <string>
#include <vector>

#include "sample/sample_content.h"
#include "screen/screen_support.h"

namespace {

using namespace zipgfx_screen;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kLeft = 100;  // where the windows stand on the screen
constexpr int kTop = 80;
const COLORREF kGround = RGB(0x33, 0x66, 0x99);

void FillSolid(HDC dc, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
}

struct SceneCase {
  std::string name;
  std::function<void(HDC, const LoadedBitmap&)> draw;  // after the ground is filled
  bool transparentBlt = false;
};

// Wine's TransparentBlt onto a 16-bit window (not onto a 5-6-5 DIB section) passes the
// pixels through 8-bit colour and back with rounding: the ring's green 50 becomes 51.
constexpr int kTransparentSteps565 = 1;

const COLORREF kRing = RGB(0xFF, 0xCB, 0x00);
const COLORREF kFace = RGB(0x21, 0x41, 0xA5);

std::vector<SceneCase> DrawingCases() {
  return {
      {"DrawImage at its own size", [](HDC dc, const LoadedBitmap& b) { DrawImage(b.Get(), dc, 10, 12, 48, 48); }},
      {"DrawImage scaled", [](HDC dc, const LoadedBitmap& b) { DrawImage(b.Get(), dc, 70, 8, 81, 101); }},
      {"DrawImageTransparent scaled",
       [](HDC dc, const LoadedBitmap& b) { DrawImageTransparent(b.Get(), dc, 20, 10, 96, 96); }, true},
      {"DrawImageTransparentEx with the ring as key",
       [](HDC dc, const LoadedBitmap& b) { DrawImageTransparentEx(b.Get(), dc, 30, 20, 48, 48, kRing); }, true},
      {"DrawImage2 copying a part",
       [](HDC dc, const LoadedBitmap& b) { DrawImage2(b.Get(), dc, 5, 5, 32, 24, 8, 8, 32, 24); }},
      {"DrawImage2 scaling a part",
       [](HDC dc, const LoadedBitmap& b) { DrawImage2(b.Get(), dc, 50, 40, 100, 70, 8, 8, 32, 24); }},
      {"DrawImageTransparent2",
       [](HDC dc, const LoadedBitmap& b) { DrawImageTransparent2(b.Get(), dc, 40, 30, 60, 60, 10, 10, 30, 30); }, true},
      {"DrawImageTransparentEx2 with the face as key",
       [](HDC dc, const LoadedBitmap& b) { DrawImageTransparentEx2(b.Get(), dc, 10, 10, 48, 48, 0, 0, 48, 48, kFace); },
       true},
      {"DrawImageWithClip",
       [](HDC dc, const LoadedBitmap& b) {
         DrawImageWithClip(b.Get(), dc, 20, 20, 96, 96, 0, 0, 48, 48, 30, 40, 50, 30);
       }},
      {"DrawImageTransparentWithClip",
       [](HDC dc, const LoadedBitmap& b) {
         DrawImageTransparentWithClip(b.Get(), dc, 20, 20, 96, 96, 0, 0, 48, 48, 25, 15, 70, 40);
       },
       true},
      {"DrawImageTransparentExWithClip",
       [](HDC dc, const LoadedBitmap& b) {
         DrawImageTransparentExWithClip(b.Get(), dc, 60, 10, 48, 96, 4, 4, 40, 40, 62, 30, 30, 80, kRing);
       },
       true},
  };
}

std::vector<SceneCase> GradientCases() {
  std::vector<SceneCase> cases;
  for (int type = 1; type <= 9; ++type) {
    cases.push_back({"GradientFillRect type " + std::to_string(type), [type](HDC dc, const LoadedBitmap&) {
                       const RECT rect{6, 5, 151, 113};  // odd sizes: 145 x 108
                       GradientFillRect(dc, &rect, RGB(0xFF, 0x6B, 0x35), RGB(0x1B, 0x3A, 0x5C), type);
                     }});
  }
  return cases;
}

class WindowPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string problem = CheckDisplay();
    ASSERT_EQ(problem, "");
    // At 16 bits a pixel the window holds 5-6-5 pixels: it is held to a 5-6-5 DIB section.
    format_ = AskedDisplay().depth == 24 ? format_ : Format::k565;
  }

  // Paints one case three ways and compares each window reading with the DIB's.
  void Check(const SceneCase& c, const LoadedBitmap& badge) {
    auto scene = [&](HDC dc) {
      FillSolid(dc, kGround);
      c.draw(dc, badge);
    };
    Surface dib(kWidth, kHeight, format_);
    ASSERT_TRUE(dib.IsValid());
    scene(dib.Dc());
    const Pixels expected = Read(dib);
    const int steps = format_ == Format::k565 && c.transparentBlt ? kTransparentSteps565 : 0;

    SceneWindow window(kLeft, kTop, kWidth, kHeight, scene);
    ASSERT_NE(window.Handle(), nullptr) << c.name;
    EXPECT_GE(window.paints, 1) << c.name << ": no WM_PAINT";
    HDC dc = GetDC(window.Handle());
    EXPECT_EQ(FirstDifference(ReadBack(dc, 0, 0, kWidth, kHeight, format_), expected, steps), "")
        << c.name << ", in WM_PAINT";

    // The display shows what the window's device context holds.
    EXPECT_EQ(CheckScreen(kLeft, kTop, kWidth, kHeight, format_,
                          [&](const Pixels& shown) { return FirstDifference(shown, expected, steps); }),
              "")
        << c.name << ", on the screen after WM_PAINT";

    // Outside WM_PAINT: first a colour the scene never has, so that what is read
    // back cannot be left over from the paint.
    ValidateRect(window.Handle(), nullptr);
    FillSolid(dc, RGB(0x00, 0xFF, 0x00));
    const Pixels cleared = ReadBack(dc, 0, 0, kWidth, kHeight, format_);
    ASSERT_EQ(cleared.At(kWidth / 2, kHeight / 2), format_ == Format::kRgb32 ? 0x00FF00u : 0x07E0u) << c.name;
    scene(dc);
    EXPECT_EQ(FirstDifference(ReadBack(dc, 0, 0, kWidth, kHeight, format_), expected, steps), "")
        << c.name << ", with GetDC";
    ReleaseDC(window.Handle(), dc);
  }
  Format format_ = Format::kRgb32;
};

TEST_F(WindowPixels, EveryDrawingExportPaintsAWindowAsItPaintsADibSection) {
  LoadedBitmap badge(L"zipgfx-sample.zip", L"images/badge.bmp");
  ASSERT_NE(badge.Get(), nullptr) << "cannot load the badge from the sample archive";
  for (const SceneCase& c : DrawingCases()) Check(c, badge);
}

TEST_F(WindowPixels, EveryGradientTypePaintsAWindowAsItPaintsADibSection) {
  LoadedBitmap none(L"", L"");
  for (const SceneCase& c : GradientCases()) Check(c, none);
}

}  // namespace
