// Every drawing export and every gradient type paints the same pixels into a window
// on the display as into a 32-bit DIB section: in WM_PAINT, on the device context of
// GetDC outside it, and as the display itself then shows the window.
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
};

const COLORREF kRing = RGB(0xFF, 0xCB, 0x00);
const COLORREF kFace = RGB(0x21, 0x41, 0xA5);

std::vector<SceneCase> DrawingCases() {
  return {
      {"DrawImage at its own size", [](HDC dc, const LoadedBitmap& b) { DrawImage(b.Get(), dc, 10, 12, 48, 48); }},
      {"DrawImage scaled", [](HDC dc, const LoadedBitmap& b) { DrawImage(b.Get(), dc, 70, 8, 81, 101); }},
      {"DrawImageTransparent scaled",
       [](HDC dc, const LoadedBitmap& b) { DrawImageTransparent(b.Get(), dc, 20, 10, 96, 96); }},
      {"DrawImageTransparentEx with the ring as key",
       [](HDC dc, const LoadedBitmap& b) { DrawImageTransparentEx(b.Get(), dc, 30, 20, 48, 48, kRing); }},
      {"DrawImage2 copying a part",
       [](HDC dc, const LoadedBitmap& b) { DrawImage2(b.Get(), dc, 5, 5, 32, 24, 8, 8, 32, 24); }},
      {"DrawImage2 scaling a part",
       [](HDC dc, const LoadedBitmap& b) { DrawImage2(b.Get(), dc, 50, 40, 100, 70, 8, 8, 32, 24); }},
      {"DrawImageTransparent2",
       [](HDC dc, const LoadedBitmap& b) { DrawImageTransparent2(b.Get(), dc, 40, 30, 60, 60, 10, 10, 30, 30); }},
      {"DrawImageTransparentEx2 with the face as key",
       [](HDC dc, const LoadedBitmap& b) { DrawImageTransparentEx2(b.Get(), dc, 10, 10, 48, 48, 0, 0, 48, 48, kFace); }},
      {"DrawImageWithClip",
       [](HDC dc, const LoadedBitmap& b) {
         DrawImageWithClip(b.Get(), dc, 20, 20, 96, 96, 0, 0, 48, 48, 30, 40, 50, 30);
       }},
      {"DrawImageTransparentWithClip",
       [](HDC dc, const LoadedBitmap& b) {
         DrawImageTransparentWithClip(b.Get(), dc, 20, 20, 96, 96, 0, 0, 48, 48, 25, 15, 70, 40);
       }},
      {"DrawImageTransparentExWithClip",
       [](HDC dc, const LoadedBitmap& b) {
         DrawImageTransparentExWithClip(b.Get(), dc, 60, 10, 48, 96, 4, 4, 40, 40, 62, 30, 30, 80, kRing);
       }},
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
    ASSERT_EQ(AskedDisplay().depth, 24) << "a window matches a 32-bit DIB section only on a 24-bit display";
  }

  // Paints one case three ways and compares each window reading with the DIB's.
  void Check(const SceneCase& c, const LoadedBitmap& badge) {
    auto scene = [&](HDC dc) {
      FillSolid(dc, kGround);
      c.draw(dc, badge);
    };
    Surface dib(kWidth, kHeight, Format::kRgb32);
    ASSERT_TRUE(dib.IsValid());
    scene(dib.Dc());
    const Pixels expected = dib.Read();

    SceneWindow window(kLeft, kTop, kWidth, kHeight, scene);
    ASSERT_NE(window.Handle(), nullptr) << c.name;
    EXPECT_GE(window.paints, 1) << c.name << ": no WM_PAINT";
    HDC dc = GetDC(window.Handle());
    EXPECT_EQ(FirstDifference(ReadBack(dc, 0, 0, kWidth, kHeight, Format::kRgb32), expected), "")
        << c.name << ", in WM_PAINT";

    // The display shows what the window's device context holds.
    PumpMessages(100);
    EXPECT_EQ(FirstDifference(ReadScreen(kLeft, kTop, kWidth, kHeight), expected), "")
        << c.name << ", on the screen after WM_PAINT";

    // Outside WM_PAINT: first a colour the scene never has, so that what is read
    // back cannot be left over from the paint.
    ValidateRect(window.Handle(), nullptr);
    FillSolid(dc, RGB(0x00, 0xFF, 0x00));
    const Pixels cleared = ReadBack(dc, 0, 0, kWidth, kHeight, Format::kRgb32);
    ASSERT_EQ(cleared.At(kWidth / 2, kHeight / 2), 0x00FF00u) << c.name;
    scene(dc);
    EXPECT_EQ(FirstDifference(ReadBack(dc, 0, 0, kWidth, kHeight, Format::kRgb32), expected), "")
        << c.name << ", with GetDC";
    ReleaseDC(window.Handle(), dc);
  }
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
