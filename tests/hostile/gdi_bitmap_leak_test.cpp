// Loading bitmaps and drawing them many times leaves the process with as many graphics
// objects as before: every bitmap UnzipBitmap hands out is gone once CloseBitmap has
// released it, refused entries (the lying BMP table of the bitmap tests) leave nothing
// behind, and the nine drawing functions release their memory contexts, selections and
// clip regions on every path, degenerate geometry included. Windows only.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <string>
#include <vector>

#include "bmp/lying_bmps.h"
#include "hostile/gdi_objects_count.h"
#include "support/archive_handle.h"
#include "support/bmp_builder.h"
#include "support/dib_surface.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

// The checks compare object counts for equality, so one object lost per round would show up as a
// surplus of 100.
constexpr int kRounds = 100;

struct NamedEntry {
  std::string name;
  Bytes bytes;
};

// Good entries of every layout, then every lying entry of the bitmap tests.
std::vector<NamedEntry> BitmapEntries() {
  std::vector<NamedEntry> entries;
  // Rows are padded to 4 bytes: three 16-bit pixels take 6 bytes, so each row carries a fourth
  // value as padding.
  entries.push_back({"565.bmp", Make565(3, 2, {{0xF800, 0x07E0, 0x001F, 0}, {1, 2, 3, 4}})});
  entries.push_back({"555.bmp", Good16(5, 4)});
  entries.push_back({"555-top-down.bmp", Good16(2, -3)});
  BmpSpec rgb24;
  rgb24.width = 3;
  rgb24.height = 2;
  rgb24.bitCount = 24;
  // Three pixels of 3 bytes make 9, padded to 12 per row; two rows give 24 bytes.
  rgb24.rows = Bytes(24, 0x42);
  entries.push_back({"rgb24.bmp", MakeBmp(rgb24)});
  BmpSpec masks;
  masks.width = 2;
  masks.height = 2;
  masks.compression = 3;
  // The masks stand in the order red, green, blue. Red lies wholly above bit 15 and blue has no
  // bits, while each row of the 8 bytes below holds just two 16-bit pixels.
  masks.masks = std::array<std::uint32_t, 3>{0xFFFF0000u, 0x0000FFFFu, 0};
  masks.rows = Bytes(8, 0x5A);
  entries.push_back({"odd-masks.bmp", MakeBmp(masks)});
  BmpSpec eightBit;
  eightBit.width = 4;
  eightBit.height = 4;
  eightBit.bitCount = 8;
  eightBit.rows = Bytes(16, 1);
  entries.push_back({"8-bit.bmp", MakeBmp(eightBit)});
  const std::vector<LyingBmp> lies = LyingBmps();
  for (std::size_t i = 0; i < lies.size(); ++i) entries.push_back({"lie" + std::to_string(i) + ".bmp", lies[i].entry});
  return entries;
}

TEST(GdiLeaks, BitmapsLoadedAndClosedManyTimesLeaveNoGraphicsObject) {
  const std::vector<NamedEntry> entries = BitmapEntries();
  ZipBuilder builder;
  for (const NamedEntry& entry : entries) builder.Add(entry.name, entry.bytes, 8);
  TempFile file(builder.Build());
  ArchiveHandle archive(file.WidePath());
  ASSERT_TRUE(archive.IsOpen());

  int made = 0;
  // With check set, each handle is tested before and after closing. The counted rounds pass false
  // and only load and close, leaving the verdict to the object count.
  auto loadAll = [&](bool check) {
    for (const NamedEntry& entry : entries) {
      // 0x100 is a nonzero BOOL whose low byte is zero, so code that narrowed the flag to one byte
      // would take it for FALSE.
      for (BOOL convert : {FALSE, TRUE, BOOL{0x100}}) {
        LONG width = 0, height = 0;
        HBITMAP bitmap = UnzipBitmap(archive.Get(), ToWide(entry.name).c_str(), &width, &height, convert);
        // Null is accepted here for good and lying entries alike, so the count in made is what
        // proves that some bitmap was really loaded.
        if (bitmap == nullptr) continue;
        ++made;
        if (!check) {
          CloseBitmap(bitmap);
          continue;
        }
        EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP)) << entry.name << ", convert " << convert;
        EXPECT_NE(CloseBitmap(bitmap), FALSE) << entry.name << ", convert " << convert;
        EXPECT_EQ(GetObjectType(bitmap), 0u)
            << entry.name << ", convert " << convert << ": still there after CloseBitmap";
      }
    }
  };
  // This checked pass also runs before the baseline is taken, so objects the system creates once
  // and keeps are already in it.
  loadAll(true);
  ASSERT_GT(made, 0) << "no entry gave a bitmap";
  const DWORD before = CountGdiObjects();
  // A count of zero would make the comparison after the rounds meaningless.
  ASSERT_GT(before, 0u) << "cannot count graphics objects";
  for (int round = 0; round < kRounds; ++round) loadAll(false);
  EXPECT_EQ(CountGdiObjects(), before) << "after " << kRounds << " rounds of " << entries.size() << " entries x 3";
  // The archive is still usable after all of that.
  EXPECT_TRUE(archive.Extract("565.bmp").has_value());
}

// One call of each drawing function with the given geometry.
struct Geometry {
  const char* what;
  int x, y, w, h;      // destination
  int sx, sy, sw, sh;  // source, for the functions that take one
  int cx, cy, cw, ch;  // clip, for the functions that take one
};

// Results are ignored because null handles and degenerate geometry may make a call fail; what
// matters is what it leaves behind. The three colour keys match pixels of the test bitmap widened
// to 8 bits per channel: 0xF800 has red 31, and 31 << 3 is 0xF8; 0x07E0 has green 63, and 63 << 2
// is 0xFC; 0x001F has blue 31, again 0xF8.
void DrawEveryWay(HBITMAP bitmap, HDC target, const Geometry& g) {
  DrawImage(bitmap, target, g.x, g.y, g.w, g.h);
  DrawImageTransparent(bitmap, target, g.x, g.y, g.w, g.h);
  DrawImageTransparentEx(bitmap, target, g.x, g.y, g.w, g.h, RGB(0xF8, 0, 0));
  DrawImage2(bitmap, target, g.x, g.y, g.w, g.h, g.sx, g.sy, g.sw, g.sh);
  DrawImageTransparent2(bitmap, target, g.x, g.y, g.w, g.h, g.sx, g.sy, g.sw, g.sh);
  DrawImageTransparentEx2(bitmap, target, g.x, g.y, g.w, g.h, g.sx, g.sy, g.sw, g.sh, RGB(0, 0xFC, 0));
  DrawImageWithClip(bitmap, target, g.x, g.y, g.w, g.h, g.sx, g.sy, g.sw, g.sh, g.cx, g.cy, g.cw, g.ch);
  DrawImageTransparentWithClip(bitmap, target, g.x, g.y, g.w, g.h, g.sx, g.sy, g.sw, g.sh, g.cx, g.cy, g.cw, g.ch);
  DrawImageTransparentExWithClip(bitmap, target, g.x, g.y, g.w, g.h, g.sx, g.sy, g.sw, g.sh, g.cx, g.cy, g.cw, g.ch,
                                 RGB(0, 0, 0xF8));
}

TEST(GdiLeaks, DrawingManyTimesLeavesNoGraphicsObject) {
  DibSurface target(64, 48, DibSurface::kRgb32);
  ASSERT_TRUE(target.IsValid());
  TempFile file(ZipBuilder().Add("565.bmp", Make565(3, 2, {{0xF800, 0x07E0, 0x001F, 0}, {1, 2, 3, 4}})).Build());
  ArchiveHandle archive(file.WidePath());
  LONG width = 0, height = 0;
  HBITMAP bitmap = UnzipBitmap(archive.Get(), ToWide("565.bmp").c_str(), &width, &height, TRUE);
  ASSERT_NE(bitmap, nullptr);

  // In the last row x + w is 0x7FFFFFF0 + 0x7FFFFFFF, beyond a signed 32-bit int, whereas y + h
  // comes to just 15. The clip's bottom edge overflows in the same way.
  const Geometry kGeometries[] = {
      {"whole, unscaled", 1, 1, 4, 2, 0, 0, 4, 2, 0, 0, 64, 48},
      {"scaled up", 0, 0, 40, 30, 1, 0, 2, 2, 5, 5, 20, 20},
      {"scaled down", 0, 0, 1, 1, 0, 0, 4, 2, 0, 0, 1, 1},
      {"zero sizes", 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"negative sizes", 30, 30, -10, -5, 3, 1, -2, -1, 40, 40, -20, -20},
      {"source outside the bitmap", 0, 0, 10, 10, 100, 100, 50, 50, 0, 0, 64, 48},
      {"clip outside the target", 0, 0, 10, 10, 0, 0, 4, 2, 1000, 1000, 10, 10},
      {"extreme coordinates", 0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0x7FFFFFFF, 1, -0x7FFFFFFF,
       0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  // Eight geometries, three handle combinations and nine functions make 216 calls per pass, with
  // the null bitmap and null target exercising the refusal paths.
  auto drawAll = [&] {
    for (const Geometry& g : kGeometries) {
      DrawEveryWay(bitmap, target.Dc(), g);
      DrawEveryWay(nullptr, target.Dc(), g);
      DrawEveryWay(bitmap, nullptr, g);
    }
  };
  drawAll();
  // The target and the bitmap already exist here and outlive the second count, so they weigh
  // equally in both. Closing the bitmap before that count would lower it and could hide a leaked
  // object.
  const DWORD before = CountGdiObjects();
  ASSERT_GT(before, 0u) << "cannot count graphics objects";
  for (int round = 0; round < kRounds; ++round) drawAll();
  EXPECT_EQ(CountGdiObjects(), before) << "after " << kRounds << " rounds of every drawing function";
  EXPECT_NE(CloseBitmap(bitmap), FALSE);
  EXPECT_EQ(GetObjectType(bitmap), 0u);
}

}  // namespace
