// A host that has used up its graphics objects. The test makes regions until the
// system refuses one, then gives back none, one, two or a few, and calls every
// graphics export: UnzipBitmap returns null with the file's width and height when its
// bitmap cannot be made; each drawing export draws nothing or all of its picture,
// never something else; the diagonal gradients paint the solid average colour when
// their memory context or scratch bitmap cannot be made; and no call leaves an object
// behind. Once the host has freed its objects, every export draws its exact pixels
// again. A clip region that cannot be made (the one creation the library makes before
// any other) is failed alone, through the DLL's import of CreateRectRgn. Windows only.
//
// Windows gives a process 10,000 objects by default; wine has no such quota and stops
// at its handle table's size, about 65,500. The test finds the limit, whichever it is,
// in a few milliseconds.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "faults/import_patch.h"
#include "hostile/gdi_objects_count.h"
#include "support/archive_handle.h"
#include "support/bmp_builder.h"
#include "support/dib_surface.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

// Regions made until the system refuses one, then given back as asked.
class GdiHoard {
 public:
  GdiHoard() {
    held_.reserve(70000);
    for (;;) {
      HRGN region = CreateRectRgn(0, 0, 1, 1);
      if (region == nullptr) break;
      held_.push_back(region);
    }
  }
  ~GdiHoard() {
    for (HRGN region : held_) DeleteObject(region);
  }
  GdiHoard(const GdiHoard&) = delete;
  GdiHoard& operator=(const GdiHoard&) = delete;

  std::size_t Held() const { return held_.size(); }

  void GiveBack(std::size_t count) {
    for (; count > 0 && !held_.empty(); --count) {
      DeleteObject(held_.back());
      held_.pop_back();
    }
  }

 private:
  std::vector<HRGN> held_;
};

// How many objects can still be made (each is deleted again at once).
int CountCreatable(int upTo) {
  std::vector<HRGN> made;
  for (int i = 0; i < upTo; ++i) {
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    if (region == nullptr) break;
    made.push_back(region);
  }
  for (HRGN region : made) DeleteObject(region);
  return static_cast<int>(made.size());
}

constexpr int kTargetWidth = 40;
constexpr int kTargetHeight = 30;

// A background that no source pixel or gradient of the test gives: blue 3.
std::uint32_t Background(int x, int y) {
  return (static_cast<std::uint32_t>(x * 5) << 16) | (static_cast<std::uint32_t>(y * 7) << 8) | 0x03;
}

void PaintBackground(DibSurface* target) {
  for (int y = 0; y < kTargetHeight; ++y) {
    for (int x = 0; x < kTargetWidth; ++x) target->SetPixelValue(x, y, Background(x, y));
  }
}

std::vector<std::uint32_t> BackgroundPixels() {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kTargetHeight; ++y) {
    for (int x = 0; x < kTargetWidth; ++x) pixels.push_back(Background(x, y));
  }
  return pixels;
}

// Only the colour bits: the fourth byte of a 32-bit pixel is not the library's.
std::vector<std::uint32_t> ColourPixels(const DibSurface& target) {
  std::vector<std::uint32_t> pixels = target.Pixels();
  for (std::uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
  return pixels;
}

// The 8 x 6 source: magenta at (0, 0) and (3, 2), green at (5, 1), every other pixel a
// colour of its own.
constexpr std::uint16_t kMagenta = 0xF81F;
constexpr std::uint16_t kGreen = 0x07E0;
constexpr COLORREF kGreenKey = RGB(0, 255, 0);

std::vector<std::vector<std::uint16_t>> SourceRows() {
  std::vector<std::vector<std::uint16_t>> rows(6, std::vector<std::uint16_t>(8));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x)
      rows[y][x] = static_cast<std::uint16_t>(((2 + 3 * x) << 11) | ((4 + 9 * y) << 5) | (16 + x + y));
  }
  rows[0][0] = rows[2][3] = kMagenta;
  rows[1][5] = kGreen;
  return rows;
}

// The pixels of a 5-6-5 DIB section made by UnzipBitmap, read without any object.
std::vector<std::uint16_t> BitmapPixels(HBITMAP bitmap) {
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return {};
  const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
  std::vector<std::uint16_t> pixels;
  for (int y = 0; y < section.dsBm.bmHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(bits + y * section.dsBm.bmWidthBytes);
    pixels.insert(pixels.end(), row, row + section.dsBm.bmWidth);
  }
  return pixels;
}

struct DrawCase {
  const char* name;
  bool clipped;
  std::function<BOOL(HBITMAP, HDC)> draw;
  // For the transparent exports: the system's TransparentBlt alone, as the export calls
  // it, from a memory context holding the source (and inside the clip region).
  std::function<void(HDC memory, HDC target)> platform;
};

// TransparentBlt as the exports call it, inside a clip rectangle when one is given.
void PlatformTransparent(HDC memory, HDC target, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                         COLORREF key, const RECT* clip = nullptr) {
  if (key == CLR_INVALID) key = GetPixel(memory, 0, 0);
  HRGN region = clip != nullptr ? CreateRectRgn(clip->left, clip->top, clip->right, clip->bottom) : nullptr;
  if (clip != nullptr && region == nullptr) return;
  if (region != nullptr) SelectClipRgn(target, region);
  TransparentBlt(target, x, y, w, h, memory, xs, ys, ws, hs, key);
  if (region != nullptr) {
    SelectClipRgn(target, nullptr);
    DeleteObject(region);
  }
}

constexpr RECT kClip = {6, 5, 12, 10};

// Destination, source and clip rectangles that every export of a kind shares; the
// clip rectangle lies inside the destination, so that clipping shows.
const std::vector<DrawCase>& DrawCases() {
  static const std::vector<DrawCase> cases = {
      {"DrawImage", false, [](HBITMAP b, HDC dc) { return DrawImage(b, dc, 4, 3, 8, 6); }, nullptr},
      {"DrawImageTransparent", false, [](HBITMAP b, HDC dc) { return DrawImageTransparent(b, dc, 4, 3, 16, 12); },
       [](HDC m, HDC dc) { PlatformTransparent(m, dc, 4, 3, 16, 12, 0, 0, 8, 6, CLR_INVALID); }},
      {"DrawImageTransparentEx", false,
       [](HBITMAP b, HDC dc) { return DrawImageTransparentEx(b, dc, 4, 3, 8, 6, kGreenKey); },
       [](HDC m, HDC dc) { PlatformTransparent(m, dc, 4, 3, 8, 6, 0, 0, 8, 6, kGreenKey); }},
      {"DrawImage2", false, [](HBITMAP b, HDC dc) { return DrawImage2(b, dc, 20, 2, 6, 4, 1, 1, 6, 4); }, nullptr},
      {"DrawImageTransparent2", false,
       [](HBITMAP b, HDC dc) { return DrawImageTransparent2(b, dc, 20, 2, 6, 4, 1, 1, 6, 4); },
       [](HDC m, HDC dc) { PlatformTransparent(m, dc, 20, 2, 6, 4, 1, 1, 6, 4, CLR_INVALID); }},
      {"DrawImageTransparentEx2", false,
       [](HBITMAP b, HDC dc) { return DrawImageTransparentEx2(b, dc, 20, 2, 6, 4, 1, 1, 6, 4, kGreenKey); },
       [](HDC m, HDC dc) { PlatformTransparent(m, dc, 20, 2, 6, 4, 1, 1, 6, 4, kGreenKey); }},
      {"DrawImageWithClip", true,
       [](HBITMAP b, HDC dc) { return DrawImageWithClip(b, dc, 4, 3, 16, 12, 0, 0, 8, 6, 6, 5, 6, 5); }, nullptr},
      {"DrawImageTransparentWithClip", true,
       [](HBITMAP b, HDC dc) { return DrawImageTransparentWithClip(b, dc, 4, 3, 16, 12, 0, 0, 8, 6, 6, 5, 6, 5); },
       [](HDC m, HDC dc) { PlatformTransparent(m, dc, 4, 3, 16, 12, 0, 0, 8, 6, CLR_INVALID, &kClip); }},
      {"DrawImageTransparentExWithClip", true,
       [](HBITMAP b, HDC dc) {
         return DrawImageTransparentExWithClip(b, dc, 4, 3, 16, 12, 0, 0, 8, 6, 6, 5, 6, 5, kGreenKey);
       },
       [](HDC m, HDC dc) { PlatformTransparent(m, dc, 4, 3, 16, 12, 0, 0, 8, 6, kGreenKey, &kClip); }},
  };
  return cases;
}

constexpr RECT kGradientRect = {3, 2, 30, 25};
constexpr COLORREF kFirst = RGB(0x40, 0x80, 0xFF);
constexpr COLORREF kSecond = RGB(0xE0, 0x10, 0x20);

// The average colour of the two, over the gradient's rectangle, on the background.
std::vector<std::uint32_t> AverageFill() {
  const std::uint32_t average = ToRgb32(RGB((0x40 + 0xE0) / 2, (0x80 + 0x10) / 2, (0xFF + 0x20) / 2));
  std::vector<std::uint32_t> pixels = BackgroundPixels();
  for (int y = kGradientRect.top; y < kGradientRect.bottom; ++y) {
    for (int x = kGradientRect.left; x < kGradientRect.right; ++x) pixels[y * kTargetWidth + x] = average;
  }
  return pixels;
}

// What every graphics export gives with objects to spare.
struct Reference {
  std::vector<std::vector<std::uint32_t>> drawn;      // per draw case
  std::vector<BOOL> drawResults;                      // per draw case
  std::vector<std::vector<std::uint32_t>> gradients;  // per type 1 to 9
  std::vector<std::vector<std::uint16_t>> bitmaps;    // raw, converted
};

class GdiObjectsUsedUp : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::make_unique<TempFile>(ZipBuilder().Add("picture.bmp", Make565(8, 6, SourceRows()), 8).Build());
    archive_ = std::make_unique<ArchiveHandle>(*file_);
    ASSERT_TRUE(archive_->IsOpen());
    LONG width = 0, height = 0;
    source_ = UnzipBitmap(archive_->Get(), L"picture.bmp", &width, &height, TRUE);
    ASSERT_NE(source_, nullptr);
    ASSERT_TRUE(target_.IsValid());
  }
  void TearDown() override { CloseBitmap(source_); }

  std::vector<std::uint32_t> Draw(const DrawCase& c, BOOL* result) {
    PaintBackground(&target_);
    *result = c.draw(source_, target_.Dc());
    GdiFlush();
    return ColourPixels(target_);
  }
  // What the system's TransparentBlt alone paints with the objects now free, called as
  // the export calls it.
  std::vector<std::uint32_t> DrawByPlatform(const DrawCase& c) {
    PaintBackground(&target_);
    if (HDC memory = CreateCompatibleDC(target_.Dc())) {
      HGDIOBJ previous = SelectObject(memory, source_);
      c.platform(memory, target_.Dc());
      SelectObject(memory, previous);
      DeleteDC(memory);
    }
    GdiFlush();
    return ColourPixels(target_);
  }
  std::vector<std::uint32_t> Gradient(int type) {
    PaintBackground(&target_);
    GradientFillRect(target_.Dc(), &kGradientRect, kFirst, kSecond, type);
    GdiFlush();
    return ColourPixels(target_);
  }
  // The bitmap's pixels, or nothing when none was made; width and height as reported.
  std::vector<std::uint16_t> Unzip(BOOL convert, LONG* width, LONG* height) {
    HBITMAP bitmap = UnzipBitmap(archive_->Get(), L"picture.bmp", width, height, convert);
    if (bitmap == nullptr) return {};
    std::vector<std::uint16_t> pixels = BitmapPixels(bitmap);
    CloseBitmap(bitmap);
    return pixels;
  }

  Reference MakeReference() {
    Reference reference;
    for (const DrawCase& c : DrawCases()) {
      BOOL result = FALSE;
      reference.drawn.push_back(Draw(c, &result));
      reference.drawResults.push_back(result);
    }
    for (int type = 1; type <= 9; ++type) reference.gradients.push_back(Gradient(type));
    for (BOOL convert : {FALSE, TRUE}) {
      LONG width = 0, height = 0;
      reference.bitmaps.push_back(Unzip(convert, &width, &height));
    }
    return reference;
  }

  // Every export with plenty of objects: the reference, pixel for pixel.
  void ExpectReference(const Reference& reference, const std::string& when) {
    for (std::size_t i = 0; i < DrawCases().size(); ++i) {
      BOOL result = FALSE;
      EXPECT_EQ(Draw(DrawCases()[i], &result), reference.drawn[i]) << DrawCases()[i].name << " " << when;
      EXPECT_NE(result, FALSE) << DrawCases()[i].name << " " << when;
    }
    for (int type = 1; type <= 9; ++type) {
      EXPECT_EQ(Gradient(type), reference.gradients[type - 1]) << "type " << type << " " << when;
    }
    for (BOOL convert : {FALSE, TRUE}) {
      LONG width = 0, height = 0;
      EXPECT_EQ(Unzip(convert, &width, &height), reference.bitmaps[convert ? 1 : 0]) << when;
    }
  }

  std::unique_ptr<TempFile> file_;
  std::unique_ptr<ArchiveHandle> archive_;
  HBITMAP source_ = nullptr;
  DibSurface target_{kTargetWidth, kTargetHeight, DibSurface::kRgb32};
};

TEST_F(GdiObjectsUsedUp, EveryExportFailsCleanlyAndWorksAgainOnceObjectsAreFree) {
  const Reference reference = MakeReference();
  for (std::size_t i = 0; i < DrawCases().size(); ++i) {
    ASSERT_NE(reference.drawn[i], BackgroundPixels()) << DrawCases()[i].name << " draws nothing at all";
  }
  const std::vector<std::uint32_t> background = BackgroundPixels();
  const std::vector<std::uint32_t> average = AverageFill();

  std::string table;
  for (int free : {0, 1, 2, 3, 4, 6, 8}) {
    const std::string when = "with " + std::to_string(free) + " objects free";
    GdiHoard hoard;
    ASSERT_GT(hoard.Held(), 1000u);
    hoard.GiveBack(static_cast<std::size_t>(free));
    ASSERT_EQ(CountCreatable(free + 1), free) << when;
    if (free == 0) std::printf("  objects held at the limit: %zu made by the test\n", hoard.Held());
    const DWORD objects = CountGdiObjects();
    table += "  " + std::to_string(free) + " free:";

    for (std::size_t i = 0; i < DrawCases().size(); ++i) {
      const DrawCase& c = DrawCases()[i];
      BOOL result = TRUE;
      const std::vector<std::uint32_t> pixels = Draw(c, &result);
      const bool nothing = pixels == background;
      const bool all = pixels == reference.drawn[i];
      bool platform = false;
      if (!nothing && !all) {
        // wine's TransparentBlt makes work contexts and bitmaps of its own, and when its
        // mask bitmap cannot be made it goes on with a context's default 1 x 1 bitmap.
        // Whatever it paints then is the system's doing: exactly what TransparentBlt
        // alone paints with the same objects free.
        EXPECT_TRUE(c.platform) << c.name << " " << when << ": drew something else than its picture";
        if (c.platform) {
          const DWORD before = CountGdiObjects();
          platform = DrawByPlatform(c) == pixels;
          EXPECT_TRUE(platform) << c.name << " " << when << ": drew something else than TransparentBlt alone";
          EXPECT_EQ(CountGdiObjects(), before);
        }
      }
      if (free == 0) {
        EXPECT_TRUE(nothing) << c.name << " " << when;
        EXPECT_EQ(result, FALSE) << c.name << " " << when;
      }
      EXPECT_EQ(CountGdiObjects(), objects) << c.name << " " << when << ": objects left behind";
      table += std::string(" ") + (all ? "D" : nothing ? "-" : platform ? "T" : "?");
    }
    table += " |";
    for (int type = 1; type <= 9; ++type) {
      const std::vector<std::uint32_t> pixels = Gradient(type);
      const bool all = pixels == reference.gradients[type - 1];
      const bool solid = pixels == average;
      if (type <= 4) {
        // The linear types paint straight onto the target and make no object.
        EXPECT_TRUE(all) << "type " << type << " " << when;
      } else if (free < 2) {
        // No memory context, or no scratch bitmap: the average colour.
        EXPECT_TRUE(solid) << "type " << type << " " << when;
      } else {
        EXPECT_TRUE(all) << "type " << type << " " << when;
      }
      EXPECT_EQ(CountGdiObjects(), objects) << "type " << type << " " << when << ": objects left behind";
      table += std::string(" ") + (all ? "G" : solid ? "A" : "?");
    }
    table += " |";
    for (BOOL convert : {FALSE, TRUE}) {
      LONG width = -1, height = -1;
      const std::vector<std::uint16_t> pixels = Unzip(convert, &width, &height);
      if (free == 0) {
        // The bitmap itself cannot be made: null, with the file's width and height.
        EXPECT_TRUE(pixels.empty()) << when;
      } else {
        EXPECT_EQ(pixels, reference.bitmaps[convert ? 1 : 0]) << when;
      }
      EXPECT_EQ(width, 8) << when;
      EXPECT_EQ(height, 6) << when;
      EXPECT_EQ(CountGdiObjects(), objects) << "UnzipBitmap " << when << ": objects left behind";
      table += std::string(" ") + (pixels.empty() ? "-" : "B");
    }
    table += "\n";
  }
  std::printf(
      "  nine drawing exports | gradient types 1-9 | UnzipBitmap raw, converted\n"
      "  (D drawn, G gradient, A average colour, B bitmap, - nothing,\n"
      "   T what the system's TransparentBlt alone paints with as few objects)\n%s",
      table.c_str());
  // The host has freed its objects again.
  ExpectReference(reference, "after the host freed its objects");
}

// The one creation no count of free objects can fail alone: the clip region is made
// before anything else, so it is failed through the DLL's import of CreateRectRgn.
HRGN WINAPI RefuseRegion(int, int, int, int) { return nullptr; }

TEST_F(GdiObjectsUsedUp, AClipRegionThatCannotBeMadeDrawsNothing) {
  const Reference reference = MakeReference();
  // The host's own clip region, which a failed call must leave in place.
  HRGN hostClip = CreateRectRgn(0, 0, 35, 28);
  ASSERT_NE(hostClip, nullptr);
  const std::vector<std::uint32_t> background = BackgroundPixels();
  {
    ImportPatch refuse(GetModuleHandleW(L"zipgfx.dll"), "gdi32.dll", "CreateRectRgn",
                       reinterpret_cast<void*>(&RefuseRegion));
    ASSERT_TRUE(refuse.Applied());
    for (const DrawCase& c : DrawCases()) {
      if (!c.clipped) continue;
      SelectClipRgn(target_.Dc(), hostClip);
      const DWORD objects = CountGdiObjects();
      BOOL result = TRUE;
      EXPECT_EQ(Draw(c, &result), background) << c.name << ": drew without its clip region";
      EXPECT_EQ(result, FALSE) << c.name;
      EXPECT_EQ(CountGdiObjects(), objects) << c.name;
      HRGN now = CreateRectRgn(0, 0, 0, 0);
      EXPECT_EQ(GetClipRgn(target_.Dc(), now), 1) << c.name << ": the host's clip region is gone";
      EXPECT_TRUE(EqualRgn(now, hostClip)) << c.name << ": the host's clip region changed";
      DeleteObject(now);
    }
  }
  SelectClipRgn(target_.Dc(), nullptr);
  DeleteObject(hostClip);
  ExpectReference(reference, "once regions can be made again");
}

}  // namespace
