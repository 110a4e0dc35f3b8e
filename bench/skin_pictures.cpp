/*
 * Draws made-up skin pictures and stores them as BMP files. Draw paints a Canvas back to front
 * with gradients, bevels, glyphs and noise; Encode turns its pixels into rows of the chosen
 * layout, then puts the headers and any colour table or masks in front. The drawing steps share
 * the Random passed down to them, so an added, dropped or reordered draw changes what is painted
 * after it. MakeSkin picks sizes and layouts with a generator of its own and hands each picture a
 * seed.
 */
#include "skin_pictures.h"

#include <algorithm>
#include <cstdio>

#include "support/little_endian.h"

namespace zipgfx_bench {
namespace {

using zipgfx_test::Append16;
using zipgfx_test::Append32;

// 0x00RRGGBB pixels, top row first.
class Canvas {
 public:
  // The pixels start at zero, so whatever a picture leaves unpainted is black.
  Canvas(std::uint32_t width, std::uint32_t height)
      : width_(static_cast<int>(width)), height_(static_cast<int>(height)), pixels_(std::size_t{width} * height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Unlike Set, this does not check bounds: the caller must keep x and y on the canvas.
  std::uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  // Points off the canvas are dropped, so a shape may reach over an edge.
  void Set(int x, int y, std::uint32_t rgb) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<std::size_t>(y) * width_ + x] = rgb;
  }

  // From top at y0 to bottom at y1 - 1.
  void Gradient(int x0, int y0, int x1, int y1, std::uint32_t top, std::uint32_t bottom) {
    // One less than the row count, so that the last row is exactly bottom: with 10 rows, row 9
    // mixes 9/9. The max keeps a single row from dividing by zero.
    const int span = std::max(y1 - y0 - 1, 1);
    for (int y = y0; y < y1; ++y) {
      const std::uint32_t rgb = Mix(top, bottom, y - y0, span);
      for (int x = x0; x < x1; ++x) Set(x, y, rgb);
    }
  }

  // A one-pixel frame of light top and left edges and dark bottom and right ones.
  void Bevel(int x0, int y0, int x1, int y1, std::uint32_t light, std::uint32_t dark) {
    for (int x = x0; x < x1; ++x) Set(x, y0, light), Set(x, y1 - 1, dark);
    // This loop runs second and so decides the shared corners: the top right one ends dark, the
    // bottom left one light.
    for (int y = y0; y < y1; ++y) Set(x0, y, light), Set(x1 - 1, y, dark);
  }

  // A line of letter-like glyphs 5 pixels wide and up to 7 high, one column apart, with
  // a half-tone pixel right of some strokes, centred in the rectangle.
  void Label(int x0, int y0, int x1, int y1, std::uint32_t ink, Random* random) {
    // A glyph takes 6 columns, the sixth for the gap or a half-tone pixel. A rectangle 60 wide
    // holds (60 - 4) / 6 = 9 glyphs, starting 3 columns in. Nothing is drawn outside the
    // rectangle, which keeps the At below in range if the rectangle is on the canvas.
    const int glyphs = std::min((x1 - x0 - 4) / 6, 12);
    if (glyphs <= 0 || y1 - y0 < 9) return;
    int x = x0 + (x1 - x0 - glyphs * 6) / 2;
    const int top = y0 + (y1 - y0 - 7) / 2;
    for (int g = 0; g < glyphs; ++g, x += 6) {
      // Bits 0 to 2 choose the left, right and middle stems, bits 3 to 5 the top, middle and
      // bottom bars, and bits 6 to 12 give one half-tone flag per row. With the low six bits clear
      // the glyph is a blank.
      const std::uint32_t shape = static_cast<std::uint32_t>(random->Next());
      for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
          const bool stem =
              (column == 0 && (shape & 1)) || (column == 4 && (shape & 2)) || (column == 2 && (shape & 4));
          const bool bar = (row == 0 && (shape & 8)) || (row == 3 && (shape & 16)) || (row == 6 && (shape & 32));
          if (!stem && !bar) continue;
          Set(x + column, top + row, ink);
          // Blends with what is already there, so the background must be painted first. Columns go
          // left to right, so a stroke in the next column overwrites the half-tone.
          if ((shape >> (6 + row)) & 1) Set(x + column + 1, top + row, Mix(ink, At(x + column + 1, top + row), 1, 2));
        }
      }
    }
  }

  // Smooth value noise of two octaves over a gradient, with a little grain: the parts
  // of a background that come from a photograph.
  void Photo(int x0, int y0, int x1, int y1, std::uint32_t from, std::uint32_t to, Random* random) {
    constexpr int kCell = 32;
    // One random value per 32-pixel cell corner; the 2 extra leave room for the gx + 1 and gy + 1
    // neighbours at the far edges.
    const int columns = (x1 - x0) / kCell + 2, rows = (y1 - y0) / kCell + 2;
    std::vector<int> grid(static_cast<std::size_t>(columns) * rows);
    for (int& value : grid) value = static_cast<int>(random->Below(256));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const int gx = (x - x0) / kCell, gy = (y - y0) / kCell, fx = (x - x0) % kCell, fy = (y - y0) % kCell;
        auto cell = [&](int cx, int cy) { return grid[static_cast<std::size_t>(cy) * columns + cx]; };
        // Bilinear weights that sum to 32 each way: corners 100 and 200 at fx = 8 give 100 * 24 +
        // 200 * 8 = 4000, or 125 once divided by 32. Dividing by 32 * 32 at the end keeps value
        // within 0 to 255, as Mix needs.
        const int top = cell(gx, gy) * (kCell - fx) + cell(gx + 1, gy) * fx;
        const int bottom = cell(gx, gy + 1) * (kCell - fx) + cell(gx + 1, gy + 1) * fx;
        const int value = (top * (kCell - fy) + bottom * fy) / (kCell * kCell);
        const int grain = static_cast<int>(random->Below(5)) - 2;
        Set(x, y, Shade(Mix(from, to, value, 255), grain));
      }
    }
  }

  // part must lie in 0 to whole, and whole must not be 0: the channels are not clamped, so a
  // result out of range would spill into its neighbours.
  static std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int part, int whole) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      // Signed, because cb - ca is negative when a channel falls: from 200 to 100 at 1/3 gives 200
      // - 33 = 167.
      const int ca = static_cast<int>(a >> shift & 0xFF), cb = static_cast<int>(b >> shift & 0xFF);
      out |= static_cast<std::uint32_t>(ca + (cb - ca) * part / whole) << shift;
    }
    return out;
  }

  static std::uint32_t Shade(std::uint32_t rgb, int delta) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      // Clamped per channel, so 250 + 40 gives 255 rather than carrying into the next channel.
      out |= static_cast<std::uint32_t>(std::clamp(static_cast<int>(rgb >> shift & 0xFF) + delta, 0, 255)) << shift;
    }
    return out;
  }

 private:
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

std::uint32_t RandomColour(Random* random) {
  return random->Below(256) << 16 | random->Below(256) << 8 | random->Below(256);
}

void DrawButton(Canvas* canvas, int x0, int y0, int x1, int y1, std::uint32_t face, Random* random) {
  canvas->Gradient(x0, y0, x1, y1, Canvas::Shade(face, 40), Canvas::Shade(face, -30));
  canvas->Bevel(x0, y0, x1, y1, 0x202020, 0x202020);
  canvas->Bevel(x0 + 1, y0 + 1, x1 - 1, y1 - 1, Canvas::Shade(face, 80), Canvas::Shade(face, -70));
  // Last, since the half-tones blend with the face; the inset of 2 keeps the text off both frames.
  canvas->Label(x0 + 2, y0 + 2, x1 - 2, y1 - 2, Canvas::Shade(face, -110), random);
}

Canvas Draw(SkinPicture picture, std::uint32_t width, std::uint32_t height, Random* random) {
  Canvas canvas(width, height);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const std::uint32_t face = RandomColour(random);
  switch (picture) {
    case SkinPicture::kButton: {
      DrawButton(&canvas, 0, 0, w, h, face, random);
      break;
    }
    case SkinPicture::kStateStrip: {
      // The width should be a multiple of 4, or the columns left over at the right stay black.
      const int state = w / 4;
      const int shades[4] = {0, 30, -40, -80};
      for (int s = 0; s < 4; ++s)
        DrawButton(&canvas, s * state, 0, (s + 1) * state, h, Canvas::Shade(face, shades[s]), random);
      break;
    }
    case SkinPicture::kBar: {
      canvas.Gradient(0, 0, w, h, Canvas::Shade(face, -60), Canvas::Shade(face, 50));
      // The darker shade goes in as light and the lighter one as dark, so the bar looks sunken.
      canvas.Bevel(0, 0, w, h, Canvas::Shade(face, -100), Canvas::Shade(face, 90));
      for (int x = 8; x < w - 1; x += 16) {
        for (int y = h / 3; y < h - h / 3; ++y) canvas.Set(x, y, Canvas::Shade(face, -90));
      }
      break;
    }
    case SkinPicture::kBackground: {
      canvas.Gradient(0, 0, w, h, face, Canvas::Shade(RandomColour(random), -60));
      // A photograph in the upper right, panels of buttons and text below and beside it.
      canvas.Photo(w / 2, h / 8, w - w / 16, h / 2, RandomColour(random), RandomColour(random), random);
      const int panels = 3 + static_cast<int>(random->Below(3));
      for (int p = 0; p < panels; ++p) {
        const int px = static_cast<int>(random->Below(static_cast<std::uint32_t>(w / 2))) + 4;
        const int py = h / 2 + static_cast<int>(random->Below(static_cast<std::uint32_t>(h / 3)));
        const int pw = w / 4 + static_cast<int>(random->Below(static_cast<std::uint32_t>(w / 4)));
        const int ph = h / 8 + static_cast<int>(random->Below(static_cast<std::uint32_t>(h / 8)));
        const std::uint32_t panel = RandomColour(random);
        // Two equal colours make a flat fill. The far edges are cut to the canvas so that the
        // bevel's right and bottom lines still show when a panel would run past it.
        canvas.Gradient(px, py, std::min(px + pw, w), std::min(py + ph, h), panel, panel);
        canvas.Bevel(px, py, std::min(px + pw, w), std::min(py + ph, h), Canvas::Shade(panel, 60),
                     Canvas::Shade(panel, -60));
        for (int line = py + 4; line + 12 < std::min(py + ph, h); line += 14) {
          canvas.Label(px + 4, line, std::min(px + pw, w) - 4, line + 12, Canvas::Shade(panel, -120), random);
        }
        // Up to four buttons, 64 wide at a pitch of 70, along the panel's foot and over any text
        // there. A panel from 4 to 84 fits one: 4 + 8 + 70 = 82 is below 84, and 152 is not.
        for (int b = 0; b < 4 && px + 8 + (b + 1) * 70 < std::min(px + pw, w); ++b) {
          DrawButton(&canvas, px + 8 + b * 70, std::min(py + ph, h) - 28, px + 8 + b * 70 + 64,
                     std::min(py + ph, h) - 6, panel, random);
        }
      }
      break;
    }
  }
  return canvas;
}

// The colour table of the 8-bit layouts: 6 levels of red, 7 of green, 6 of blue.
std::uint8_t Quantize(std::uint32_t rgb) {
  // Adding 127 rounds to the nearest level. 0xFF8000 gives levels 5, 3 and 0, so index 5 * 42 + 3
  // * 6 = 228; the highest index is 251.
  const std::uint32_t r = ((rgb >> 16 & 0xFF) * 5 + 127) / 255, g = ((rgb >> 8 & 0xFF) * 6 + 127) / 255,
                      b = ((rgb & 0xFF) * 5 + 127) / 255;
  return static_cast<std::uint8_t>(r * 42 + g * 6 + b);
}

// The loop order must match Quantize's index, with red slowest and blue fastest.
void AppendColourTable(Bytes* out) {
  for (std::uint32_t r = 0; r < 6; ++r) {
    for (std::uint32_t g = 0; g < 7; ++g) {
      for (std::uint32_t b = 0; b < 6; ++b) Append32(out, (r * 255 / 5) << 16 | (g * 255 / 6) << 8 | (b * 255 / 5));
    }
  }
}

constexpr std::uint32_t kColours = 6 * 7 * 6;

Bytes Encode(const Canvas& canvas, SkinLayout layout) {
  const std::uint32_t width = static_cast<std::uint32_t>(canvas.Width());
  const std::uint32_t height = static_cast<std::uint32_t>(canvas.Height());
  const std::uint16_t bitCount = layout == SkinLayout::k24Bit ? 24 : layout == SkinLayout::k565 ? 16 : 8;
  // Rows are padded to 4 bytes: 13 pixels of 24 bits take 39 bytes, stored as 40. RLE8 rows do not
  // use this size.
  const std::uint32_t rowSize = (width * bitCount + 31) / 32 * 4;
  Bytes rows;
  for (int y = 0; y < canvas.Height(); ++y) {
    const std::size_t rowStart = rows.size();
    std::uint8_t run = 0, count = 0;
    for (int x = 0; x < canvas.Width(); ++x) {
      const std::uint32_t rgb = canvas.At(x, y);
      switch (layout) {
        case SkinLayout::k24Bit:
          rows.insert(rows.end(), {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                   static_cast<std::uint8_t>(rgb >> 16)});
          break;
        case SkinLayout::k565:
          Append16(&rows, (rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x001F));
          break;
        case SkinLayout::k8Bit:
          rows.push_back(Quantize(rgb));
          break;
        case SkinLayout::kRle8: {
          const std::uint8_t index = Quantize(rgb);
          // A run ends when the index changes or the count byte is full: 300 equal pixels become
          // 255 and 45. One more would wrap count to 0, which RLE8 reads as an escape.
          if (count > 0 && (index != run || count == 255)) rows.insert(rows.end(), {count, run}), count = 0;
          run = index;
          ++count;
          break;
        }
      }
    }
    if (layout == SkinLayout::kRle8) {
      // The row's last run is still pending here; the pair 0, 0 after it marks the end of the
      // line.
      rows.insert(rows.end(), {count, run, 0, 0});
    } else {
      rows.resize(rowStart + rowSize, 0);
    }
  }
  // The pair 0, 1 marks the end of the bitmap.
  if (layout == SkinLayout::kRle8) rows.insert(rows.end(), {0, 1});

  // Must equal the bytes appended between the headers and the rows, as offBits tells readers where
  // the pixels start: 1062 for the 8-bit layouts, 66 with the three masks, 54 for 24-bit.
  const std::uint32_t tableSize = bitCount == 8 ? kColours * 4 : layout == SkinLayout::k565 ? 12 : 0;
  const std::uint32_t offBits = 14 + 40 + tableSize;
  Bytes bmp = {'B', 'M'};
  Append32(&bmp, offBits + static_cast<std::uint32_t>(rows.size()));
  Append32(&bmp, 0);
  Append32(&bmp, offBits);
  Append32(&bmp, 40);
  Append32(&bmp, width);
  Append32(&bmp, height);
  Append16(&bmp, 1);
  Append16(&bmp, bitCount);
  Append32(&bmp, layout == SkinLayout::kRle8 ? 1 : layout == SkinLayout::k565 ? 3 : 0);
  Append32(&bmp, static_cast<std::uint32_t>(rows.size()));
  Append32(&bmp, 2835);
  Append32(&bmp, 2835);
  // The table has 252 entries, not 256, so the header has to give the count.
  Append32(&bmp, bitCount == 8 ? kColours : 0);
  Append32(&bmp, 0);
  if (bitCount == 8) AppendColourTable(&bmp);
  if (layout == SkinLayout::k565) {
    Append32(&bmp, 0xF800);
    Append32(&bmp, 0x07E0);
    Append32(&bmp, 0x001F);
  }
  bmp.insert(bmp.end(), rows.begin(), rows.end());
  return bmp;
}

}  // namespace

// MakeSkin puts these words into the entry names, so changing one renames entries.
const char* DescribeSkinLayout(SkinLayout layout) {
  switch (layout) {
    case SkinLayout::k24Bit:
      return "24-bit";
    case SkinLayout::k8Bit:
      return "8-bit";
    case SkinLayout::kRle8:
      return "RLE8";
    case SkinLayout::k565:
      return "5-6-5";
  }
  return "?";
}

// Draw is not told the layout, so one seed gives the same picture in each of them, before any loss
// of colour.
Bytes MakeSkinBmp(SkinPicture picture, std::uint32_t width, std::uint32_t height, SkinLayout layout,
                  std::uint64_t seed) {
  Random random(seed);
  return Encode(Draw(picture, width, height, &random), layout);
}

std::vector<SkinEntry> MakeSkin() {
  Random random(0x736B696E);
  // Two in five 24-bit, the rest spread over the other three layouts.
  const SkinLayout kLayouts[] = {SkinLayout::k24Bit, SkinLayout::k24Bit, SkinLayout::k8Bit, SkinLayout::kRle8,
                                 SkinLayout::k565};
  std::vector<SkinEntry> skin;
  // The caller draws the sizes before this draws the layout and then the seed, so an extra draw
  // anywhere shifts the entries that follow.
  auto add = [&](const char* folder, SkinPicture picture, std::uint32_t width, std::uint32_t height) {
    const SkinLayout layout = kLayouts[random.Below(5)];
    char name[64];
    // The running number goes on across folders, which keeps the names distinct.
    std::snprintf(name, sizeof name, "%s/%03zu-%s.bmp", folder, skin.size(), DescribeSkinLayout(layout));
    skin.push_back(
        {name, MakeSkinBmp(picture, width, height, layout, random.Next()), skin.size() % 4 != 3, width, height});
  };
  // 12 to 140 wide and 10 to 48 high; those less than 13 high are too low for a label.
  for (int i = 0; i < 120; ++i) add("buttons", SkinPicture::kButton, 12 + random.Below(129), 10 + random.Below(39));
  // The factor 4 gives Draw four states of equal width.
  for (int i = 0; i < 12; ++i)
    add("strips", SkinPicture::kStateStrip, 4 * (20 + random.Below(41)), 16 + random.Below(17));
  for (int i = 0; i < 12; ++i) {
    const bool horizontal = i % 2 == 0;
    const std::uint32_t length = 256 + random.Below(769), thickness = 6 + random.Below(19);
    add("strips", SkinPicture::kBar, horizontal ? length : thickness, horizontal ? thickness : length);
  }
  const std::uint32_t kBackgrounds[][2] = {{1280, 800}, {1024, 768}, {800, 600}, {640, 480}, {320, 240}};
  for (const auto& size : kBackgrounds) add("backgrounds", SkinPicture::kBackground, size[0], size[1]);
  return skin;
}

}  // namespace zipgfx_bench
