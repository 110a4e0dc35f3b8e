#include "bmp_pictures.h"

#include <algorithm>
#include <cstddef>

namespace zipgfx_bench {
namespace {

// The colours a skin is drawn in; the gradient's bands follow them.
enum UiColor : std::uint8_t {
  kText,
  kHighlight,  // the light edges of a bevel
  kShadow,     // the dark edges, and window borders
  kFace,
  kWindow,
  kSelection,
  kTextEdge,  // the half-tone beside a glyph's strokes
  kButton,
  kAccent,
  kWarning,
  kField,
  kIcon,
  kFirstBand,
};

constexpr int kGlyphWidth = 6;  // five columns of ink and one of space
constexpr int kGlyphHeight = 10;
constexpr int kLineHeight = 14;

// A glyph's pixels, one bit a column (bit 0 leftmost): its ink, and the half-tone
// pixels to the right of some of its strokes.
struct Glyph {
  std::uint8_t ink[kGlyphHeight] = {};
  std::uint8_t edge[kGlyphHeight] = {};
};

// Letter-like glyphs of strokes: stems at the left, middle and right, bars at the top,
// middle and bottom of the x-height, ascenders and descenders.
std::vector<Glyph> MakeGlyphs(Random* random) {
  std::vector<Glyph> glyphs(64);
  for (Glyph& glyph : glyphs) {
    auto stem = [&glyph](int column, int top, int bottom) {
      for (int y = top; y < bottom; ++y) glyph.ink[y] |= static_cast<std::uint8_t>(1u << column);
    };
    auto bar = [&glyph](int row, int left, int right) {
      for (int x = left; x < right; ++x) glyph.ink[row] |= static_cast<std::uint8_t>(1u << x);
    };
    const bool ascender = random->Below(4) == 0, descender = random->Below(5) == 0;
    if (random->Below(2) == 0) stem(0, ascender ? 0 : 3, descender ? 10 : 8);
    if (random->Below(2) == 0) stem(4, 3, 8);
    if (random->Below(3) == 0) stem(2, 3, 8);
    if (random->Below(2) == 0) bar(3, 1, 4);
    if (random->Below(3) == 0) bar(5, 0, 5);
    if (random->Below(2) == 0) bar(7, 1, 4);
    if (glyph.ink[5] == 0 && glyph.ink[3] == 0) stem(1, 3, 8);  // never an empty cell
    for (int y = 0; y < kGlyphHeight; ++y) {
      const std::uint8_t right = static_cast<std::uint8_t>(glyph.ink[y] << 1 & ~glyph.ink[y] & 0x3F);
      glyph.edge[y] = static_cast<std::uint8_t>(right & random->Next());
    }
  }
  return glyphs;
}

class UiCanvas {
 public:
  UiCanvas(std::uint32_t side, int bands)
      : side_(static_cast<int>(side)), bands_(bands), pixels_(std::size_t{side} * side) {}

  std::vector<std::uint8_t> Take() { return std::move(pixels_); }

  void Fill(int x0, int y0, int x1, int y1, std::uint8_t color) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, side_), y1 = std::min(y1, side_);
    for (int y = y0; y < y1; ++y) {
      if (x0 < x1) std::fill_n(&pixels_[Index(x0, y)], x1 - x0, color);
    }
  }

  // A raised (or sunken) rectangle: light top and left edges, dark bottom and right.
  void Bevel(int x0, int y0, int x1, int y1, std::uint8_t face, bool raised) {
    Fill(x0, y0, x1, y1, raised ? kShadow : kHighlight);
    Fill(x0, y0, x1 - 1, y1 - 1, raised ? kHighlight : kShadow);
    Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, face);
  }

  // The gradient in its bands, from left to right or from top to bottom.
  void Bands(int x0, int y0, int x1, int y1, bool across) {
    const int extent = across ? x1 - x0 : y1 - y0;
    for (int band = 0; band < bands_; ++band) {
      const int from = extent * band / bands_, to = extent * (band + 1) / bands_;
      const std::uint8_t color = static_cast<std::uint8_t>(kFirstBand + band);
      if (across) {
        Fill(x0 + from, y0, x0 + to, y1, color);
      } else {
        Fill(x0, y0 + from, x1, y0 + to, color);
      }
    }
  }

  // Up to lines lines of words in the box, over what is there; a line ends early now
  // and then, as a paragraph's last line does.
  void Text(int x0, int y0, int x1, int y1, int lines, const std::vector<Glyph>& glyphs, Random* random) {
    for (int y = y0; y + kGlyphHeight <= y1 && lines > 0; y += kLineHeight, --lines) {
      const std::uint32_t room = static_cast<std::uint32_t>(std::max(x1 - x0, 1));
      const int end = random->Below(8) == 0 ? x0 + static_cast<int>(random->Below(room)) : x1;
      for (int x = x0;;) {
        const int letters = 2 + static_cast<int>(random->Below(8));
        if (x + letters * kGlyphWidth > end) break;
        for (int i = 0; i < letters; ++i, x += kGlyphWidth) Draw(glyphs[random->Below(64)], x, y);
        x += kGlyphWidth;
      }
    }
  }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * side_ + x; }

  void Draw(const Glyph& glyph, int x0, int y0) {
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        if (x0 + x < 0 || x0 + x >= side_ || y0 + y < 0 || y0 + y >= side_) continue;
        if ((glyph.ink[y] >> x & 1) != 0) pixels_[Index(x0 + x, y0 + y)] = kText;
        if ((glyph.edge[y] >> x & 1) != 0) pixels_[Index(x0 + x, y0 + y)] = kTextEdge;
      }
    }
  }

  int side_;
  int bands_;
  std::vector<std::uint8_t> pixels_;
};

// A window: border, title bar in the gradient's bands with its title, a tool bar of
// icon buttons, a list with a selected line beside a sunken field of a few lines of
// text over a preview in the gradient's bands, and buttons and a status bar at the
// bottom. Most of it is flat.
void DrawWindow(UiCanvas* canvas, int x0, int y0, int x1, int y1, const std::vector<Glyph>& glyphs, Random* random) {
  canvas->Bevel(x0, y0, x1, y1, kWindow, true);
  canvas->Bands(x0 + 3, y0 + 3, x1 - 3, y0 + 25, true);
  canvas->Text(x0 + 8, y0 + 9, x0 + 8 + 6 * 18, y0 + 21, 1, glyphs, random);
  canvas->Fill(x0 + 3, y0 + 27, x1 - 3, y1 - 3, kFace);
  for (int x = x0 + 6; x + 24 <= x1 - 6; x += 28) {
    canvas->Bevel(x, y0 + 30, x + 24, y0 + 54, kButton, true);
    canvas->Fill(x + 6, y0 + 36, x + 18, y0 + 48, random->Below(3) == 0 ? kAccent : kIcon);
  }
  const int top = y0 + 60, bottom = y1 - 40, split = x0 + (x1 - x0) * 3 / 10;
  canvas->Bevel(x0 + 6, top, split - 3, bottom, kField, false);
  const int selected = top + 4 + kLineHeight * static_cast<int>(random->Below(8));
  canvas->Fill(x0 + 8, selected - 2, split - 5, selected + kGlyphHeight + 2, kSelection);
  canvas->Text(x0 + 12, top + 4, split - 8, bottom - 4, 12, glyphs, random);
  canvas->Bevel(split + 3, top, x1 - 6, bottom, kField, false);
  canvas->Text(split + 10, top + 6, x1 - 14, bottom - 6, 6, glyphs, random);
  const int preview = top + 6 + 7 * kLineHeight, middle = (split + x1) / 2;
  canvas->Bevel(split + 10, preview, middle, bottom - 10, kWindow, false);
  canvas->Bands(middle + 10, preview, x1 - 14, bottom - 10, true);
  for (int i = 0; i < 2; ++i) {
    const int right = x1 - 8 - i * 88;
    canvas->Bevel(right - 80, y1 - 34, right, y1 - 10, i == 0 ? kButton : kWarning, true);
    canvas->Text(right - 60, y1 - 27, right - 20, y1 - 17, 1, glyphs, random);
  }
  canvas->Bevel(x0 + 6, y1 - 34, x1 - 184, y1 - 10, kFace, false);
  canvas->Text(x0 + 12, y1 - 27, x0 + 12 + 6 * 40, y1 - 17, 1, glyphs, random);
}

}  // namespace

std::vector<std::uint8_t> PhotoIndices(std::uint32_t side, Random* random) {
  std::vector<std::uint8_t> indices(std::size_t{side} * side);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      std::uint8_t& index = indices[std::size_t{y} * side + x];
      if (x > 0 && random->Below(3) == 0) {
        index = indices[std::size_t{y} * side + x - 1];
      } else {
        index = static_cast<std::uint8_t>((x * 7 / side) << 5 | (y * 7 / side) << 2 | random->Below(4)) ^
                static_cast<std::uint8_t>(random->Below(16));
      }
    }
  }
  return indices;
}

std::vector<std::uint8_t> UiIndices(std::uint32_t side, std::uint16_t bitCount) {
  Random random(0x736B696E);
  const std::vector<Glyph> glyphs = MakeGlyphs(&random);
  UiCanvas canvas(side, bitCount == 8 ? 16 : 4);
  const int extent = static_cast<int>(side);
  canvas.Bands(0, 0, extent, extent, false);  // the backdrop
  for (int i = 0; i < 10; ++i) {
    const int width = extent / 5 + static_cast<int>(random.Below(static_cast<std::uint32_t>(extent / 3)));
    const int height = extent / 6 + static_cast<int>(random.Below(static_cast<std::uint32_t>(extent / 3)));
    const int x = static_cast<int>(random.Below(static_cast<std::uint32_t>(extent - width / 2))) - width / 4;
    const int y = static_cast<int>(random.Below(static_cast<std::uint32_t>(extent - height / 2))) - height / 8;
    DrawWindow(&canvas, x, y, x + width, y + height, glyphs, &random);
  }
  return canvas.Take();
}

void AppendIndexRow(const std::uint8_t* indices, std::uint32_t width, std::uint16_t bitCount, Bytes* out) {
  unsigned used = 8;
  for (std::uint32_t x = 0; x < width; ++x) {
    if (used == 8) {
      out->push_back(0);
      used = 0;
    }
    used += bitCount;
    out->back() = static_cast<std::uint8_t>(out->back() | (indices[x] & ((1u << bitCount) - 1)) << (8 - used));
  }
}

void AppendRunLengthRow(const std::uint8_t* indices, std::uint32_t width, std::uint32_t rowSize, std::uint16_t bitCount,
                        RunStyle style, Bytes* out) {
  std::vector<std::uint8_t> row(indices, indices + width);
  row.resize(bitCount == 8 ? rowSize : std::size_t{rowSize} * 2, 0);
  const std::size_t end = row.size();
  for (std::size_t x = 0; x < end;) {
    std::size_t run = 1;
    while (x + run < end && run < 255 && row[x + run] == row[x]) ++run;
    if (style == RunStyle::kRunsAndLiterals && run == 1) {
      // The pixels from x on of which none repeats its right neighbour.
      std::size_t stretch = 1;
      auto repeats = [&row, end](std::size_t at) { return at + 1 < end && row[at] == row[at + 1]; };
      while (x + stretch < end && stretch < 255 && !repeats(x + stretch)) ++stretch;
      if (stretch >= 3) {
        out->push_back(0);
        out->push_back(static_cast<std::uint8_t>(stretch));
        const std::size_t start = out->size();
        if (bitCount == 8) {
          out->insert(out->end(), row.begin() + static_cast<std::ptrdiff_t>(x),
                      row.begin() + static_cast<std::ptrdiff_t>(x + stretch));
        } else {
          AppendIndexRow(row.data() + x, static_cast<std::uint32_t>(stretch), 4, out);
        }
        if ((out->size() - start) % 2 != 0) out->push_back(0);
        x += stretch;
        continue;
      }
    }
    out->push_back(static_cast<std::uint8_t>(run));
    out->push_back(static_cast<std::uint8_t>(bitCount == 8 ? row[x] : (row[x] & 0x0F) * 0x11));
    x += run;
  }
  out->push_back(0);
  out->push_back(0);
}

}  // namespace zipgfx_bench
