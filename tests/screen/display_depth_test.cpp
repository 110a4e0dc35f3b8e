// A 5-6-5 bitmap drawn opaque onto the display: on a 16-bit display every one of the
// 65536 pixel values arrives unchanged; on a 24-bit display the window shows what a
// 32-bit DIB section gets.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <vector>

#include "screen/screen_support.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_screen;
using zipgfx_test::Bytes;

constexpr int kSide = 256;  // 256 x 256 pixels: every 16-bit value once
constexpr int kLeft = 120;
constexpr int kTop = 90;

std::uint16_t EveryValue(int x, int y) { return static_cast<std::uint16_t>(y * kSide + x); }

// A 16-bit BI_BITFIELDS BMP with the 5-6-5 masks; its first stored row is the top row.
Bytes EveryValueBmp() {
  std::vector<std::vector<std::uint16_t>> rows(kSide, std::vector<std::uint16_t>(kSide));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) rows[y][x] = EveryValue(x, y);
  return zipgfx_test::Make565(kSide, kSide, rows);
}

class DisplayDepth : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CheckDisplay(), "");
    archive_ = std::make_unique<zipgfx_test::TempFile>(
        zipgfx_test::ZipBuilder().Add("every-value.bmp", EveryValueBmp(), 8).Build());
    const zipgfx_test::Wide path = archive_->WidePath();
    bitmap_ = std::make_unique<LoadedBitmap>(path, L"every-value.bmp");
    ASSERT_NE(bitmap_->Get(), nullptr);
    ASSERT_EQ(bitmap_->width, kSide);
  }
  std::unique_ptr<zipgfx_test::TempFile> archive_;
  std::unique_ptr<LoadedBitmap> bitmap_;
};

TEST_F(DisplayDepth, A565BitmapKeepsItsPixelsOnA16BitDisplayAndMatchesADibOn24) {
  HBITMAP bitmap = bitmap_->Get();
  SceneWindow window(kLeft, kTop, kSide, kSide, [bitmap](HDC dc) { DrawImage(bitmap, dc, 0, 0, kSide, kSide); });
  ASSERT_GE(window.paints, 1);
  HDC dc = GetDC(window.Handle());
  if (AskedDisplay().depth == 16) {
    Pixels exact;
    exact.width = exact.height = kSide;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) exact.values.push_back(EveryValue(x, y));
    EXPECT_EQ(FirstDifference(ReadBack(dc, 0, 0, kSide, kSide, Format::k565), exact), "") << "the window";
    EXPECT_EQ(CheckScreen(kLeft, kTop, kSide, kSide, Format::k565,
                          [&](const Pixels& shown) { return FirstDifference(shown, exact); }),
              "")
        << "the screen";
  } else {
    Surface dib(kSide, kSide, Format::kRgb32);
    DrawImage(bitmap, dib.Dc(), 0, 0, kSide, kSide);
    const Pixels expected = Read(dib);
    EXPECT_EQ(FirstDifference(ReadBack(dc, 0, 0, kSide, kSide, Format::kRgb32), expected), "") << "the window";
    EXPECT_EQ(CheckScreen(kLeft, kTop, kSide, kSide, Format::kRgb32,
                          [&](const Pixels& shown) { return FirstDifference(shown, expected); }),
              "")
        << "the screen";
  }
  ReleaseDC(window.Handle(), dc);
}

}  // namespace
