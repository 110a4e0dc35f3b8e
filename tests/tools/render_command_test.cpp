// zipgfx render: gradients and the sample badge composed into a 24-bit picture,
// checked at the places that tell whether each export was called as asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "sample/sample_content.h"
#include "tools/bmp_reader.h"
#include "tools/program_runner.h"

namespace {

using namespace zipgfx_test;
namespace sample = zipgfx::sample;

const std::string kSample = sample::kArchiveName;

// Packs as 0xRRGGBB, red in the top byte, the same layout as the picture's pixels and the opposite
// of a COLORREF: red 0x33, green 0x66, blue 0x99 give 0x336699.
std::uint32_t ToRgb(sample::Rgb c) { return static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue; }

// Serves both as a command line argument and in failure messages, so it must stay in the "#RRGGBB"
// form: the padding to six digits makes kBlue "#0000FF" and not "#FF".
std::string Hex(std::uint32_t rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
  return text;
}

// Renders with the given arguments after -o and returns the picture read back.
std::optional<BmpPicture> Render(const std::vector<std::string>& arguments, const std::string& label) {
  // The object lives until Render returns, so the file is still there for ReadBmp and is removed
  // on each way out.
  OutputPath output("render.bmp");
  std::vector<std::string> all{"render", "-o", output.Narrow()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const ProgramResult result = RunZipgfx(all);
  // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
  // function that returns one. Callers learn of a failure from the empty result below.
  EXPECT_EQ(result.exitCode, 0u) << label << ": " << result.err;
  EXPECT_EQ(result.err, "") << label;
  std::string problem;
  BmpPicture picture = ReadBmp(ReadWholeFile(output.Wide()), &problem);
  EXPECT_EQ(problem, "") << label;
  if (result.exitCode != 0 || !problem.empty()) return std::nullopt;
  EXPECT_EQ(picture.bitCount, 24) << label;
  return picture;
}

// Compares channel by channel, the tolerance included, since a difference of the packed numbers
// would let red outweigh blue. With a tolerance of 48, 0xCF0000 is near 0xFF0000 (207 against 255)
// and 0xCE0000 is not.
bool Near(std::uint32_t rgb, std::uint32_t wanted, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>(rgb >> shift & 0xFF);
    const int b = static_cast<int>(wanted >> shift & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGround = 0x336699;

TEST(RenderCommand, PicturesHaveTheAskedSizeAndStartBlack) {
  // The sides differ, so a swap of width and height would show. No layer is given, so the 35
  // pixels are the untouched background.
  const auto picture = Render({"--size", "7x5"}, "empty");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 7);
  EXPECT_EQ(picture->height, 5);
  for (std::uint32_t pixel : picture->pixels) EXPECT_EQ(pixel, 0u);
}

// Each gradient type over a 64 x 48 picture from red to blue: where c1 shows
// exactly, and where the colour has come close to c1 or to c2.
TEST(RenderCommand, EveryGradientTypePutsItsColoursInTheirPlaces) {
  constexpr int kW = 64;
  constexpr int kH = 48;
  struct Point {
    int x;
    int y;
  };
  struct Place {
    int x;
    int y;
    std::uint32_t closeTo;
  };
  struct GradientCase {
    int type;
    std::vector<Point> exactFirst;  // pixels that are c1 itself
    std::vector<Place> closeBy;     // pixels within a few steps of a colour
  };
  // Type 1 runs from the top row to the bottom one and type 3 from left to right; 2 and 4 run the
  // same ways but reach c2 halfway, at row 24 or column 32, and return to c1. Types 5 to 8 run
  // between corners, 7 and 8 with no exact pixel listed, only close ones. Type 9 has c1 at the
  // centre (32, 24) and c2 in the four corners.
  const GradientCase cases[] = {
      {1, {{0, 0}, {kW - 1, 0}}, {{0, kH - 1, kBlue}, {kW - 1, kH - 1, kBlue}}},
      {2, {{0, 0}}, {{0, kH / 2, kBlue}, {0, kH - 1, kRed}}},
      {3, {{0, 0}, {0, kH - 1}}, {{kW - 1, 0, kBlue}, {kW - 1, kH - 1, kBlue}}},
      {4, {{0, 0}}, {{kW / 2, 0, kBlue}, {kW - 1, 0, kRed}}},
      {5, {{0, 0}}, {{kW - 1, kH - 1, kBlue}}},
      {6, {{kW - 1, 0}}, {{0, kH - 1, kBlue}}},
      {7, {}, {{0, kH - 1, kRed}, {kW - 1, 0, kBlue}}},
      {8, {}, {{kW - 1, kH - 1, kRed}, {0, 0, kBlue}}},
      {9, {{kW / 2, kH / 2}}, {{0, 0, kBlue}, {kW - 1, 0, kBlue}, {0, kH - 1, kBlue}, {kW - 1, kH - 1, kBlue}}},
  };
  for (const GradientCase& c : cases) {
    const std::string label = "type " + std::to_string(c.type);
    const auto picture =
        Render({"--size", "64x48", "--gradient", std::to_string(c.type), Hex(kRed), Hex(kBlue)}, label);
    // Render has already recorded the failure; going on lets the remaining types be checked in the
    // same run.
    if (!picture) continue;
    for (const Point& p : c.exactFirst) {
      EXPECT_EQ(picture->At(p.x, p.y), kRed) << label << " pixel (" << p.x << ", " << p.y << ")";
    }
    for (const Place& p : c.closeBy) {
      // Red and blue lie 255 apart in two channels, so with 48 allowed a channel no pixel can pass
      // for both.
      EXPECT_TRUE(Near(picture->At(p.x, p.y), p.closeTo, 48))
          << label << " pixel (" << p.x << ", " << p.y << ") is " << Hex(picture->At(p.x, p.y)) << ", not near "
          << Hex(p.closeTo);
    }
  }
}

TEST(RenderCommand, GradientRectanglePaintsOnlyInsideItself) {
  // Both colours are white, so only the rectangle's bounds matter: x 10, y 5, width 8, height 6.
  const auto picture =
      Render({"--size", "30x20", "--gradient", "1", "#FFFFFF", "#FFFFFF", "10", "5", "8", "6"}, "rect");
  ASSERT_TRUE(picture);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      // The right and bottom edges are outside: columns 10 to 17 and rows 5 to 10 are white,
      // column 18 and row 11 still black.
      const bool inside = x >= 10 && x < 18 && y >= 5 && y < 11;
      ASSERT_EQ(picture->At(x, y), inside ? 0xFFFFFFu : 0u) << "pixel (" << x << ", " << y << ")";
    }
  }
}

TEST(RenderCommand, LayersPaintInTheOrderGiven) {
  // The badge fills the picture, then the solid green covers its left 24 columns. Column 23 is the
  // last green one and column 24 the first where the badge shows, so the two checks below sit on
  // either side of the edge.
  const auto picture = Render({"--size", "48x48", "--image", kSample, sample::kBadge565Name, "0", "0", "--gradient",
                               "1", "#00FF00", "#00FF00", "0", "0", "24", "48"},
                              "order");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->At(23, 24), 0x00FF00u) << "the gradient comes after the badge";
  EXPECT_EQ(picture->At(24, 24), ToRgb(sample::BadgePixel(24, 24)));
}

// The badge drawn at (8, 8) over a solid ground by each of the nine drawing
// exports. The destination takes the source's size, so every drawn pixel is a
// badge pixel or the ground.
TEST(RenderCommand, EachDrawingExportDrawsWhatItsOptionsSay) {
  struct Rect {
    int x, y, w, h;
  };
  // Which badge colour is left undrawn: none, that of the badge's pixel (0, 0), or the one in the
  // case's given field.
  enum Key { kNone, kCorner, kGiven };
  struct DrawCase {
    const char* function;
    std::vector<std::string> options;
    Rect source;  // in badge pixels
    Key key;
    sample::Rgb given;
    std::optional<Rect> clip;  // in picture pixels
  };
  const Rect whole{0, 0, 48, 48};
  // The options are what select the export; the function name is used here only to label failures.
  // Key colours stand twice, as text for the program and as the sample's constant for the
  // expectation, and the two must agree.
  const DrawCase cases[] = {
      {"DrawImage", {}, whole, kNone, {}, std::nullopt},
      {"DrawImageTransparent", {"--transparent"}, whole, kCorner, {}, std::nullopt},
      {"DrawImageTransparentEx", {"--key", "#FFCB00"}, whole, kGiven, sample::kBadgeRing, std::nullopt},
      {"DrawImage2", {"--source", "0", "0", "24", "48"}, {0, 0, 24, 48}, kNone, {}, std::nullopt},
      {"DrawImageTransparent2",
       {"--source", "24", "0", "24", "48", "--transparent"},
       {24, 0, 24, 48},
       kCorner,
       {},
       std::nullopt},
      {"DrawImageTransparentEx2",
       {"--source", "12", "12", "30", "30", "--key", "#2141A5"},
       {12, 12, 30, 30},
       kGiven,
       sample::kBadgeFace,
       std::nullopt},
      {"DrawImageWithClip", {"--clip", "8", "8", "24", "48"}, whole, kNone, {}, Rect{8, 8, 24, 48}},
      {"DrawImageTransparentWithClip",
       {"--transparent", "--clip", "8", "32", "48", "24"},
       whole,
       kCorner,
       {},
       Rect{8, 32, 48, 24}},
      {"DrawImageTransparentExWithClip",
       {"--key", "#FFFFFF", "--clip", "0", "0", "40", "30"},
       whole,
       kGiven,
       sample::kBadgeTick,
       Rect{0, 0, 40, 30}},
  };
  for (const DrawCase& c : cases) {
    // A gradient between two equal colours paints the solid ground. It has to come before the
    // image, as layers paint in argument order.
    std::vector<std::string> arguments{"--size",  "64x64", "--gradient",          "1", Hex(kGround), Hex(kGround),
                                       "--image", kSample, sample::kBadge565Name, "8", "8"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto picture = Render(arguments, c.function);
    if (!picture) continue;
    // Counting stops at five wrong pixels a case, so that a wholly wrong picture does not flood
    // the log with 4096 failures.
    int wrong = 0;
    for (int y = 0; y < 64 && wrong < 5; ++y) {
      for (int x = 0; x < 64 && wrong < 5; ++x) {
        std::uint32_t expected = kGround;
        // Undoes the placement at (8, 8): with the source {12, 12, 30, 30}, picture pixel (8, 8)
        // shows badge pixel (12, 12) and (37, 37) shows (41, 41). Outside the destination the
        // result may lie off the badge, so BadgePixel is asked only after the tests below.
        const int bx = c.source.x + x - 8;
        const int by = c.source.y + y - 8;
        const bool inDestination = x >= 8 && x < 8 + c.source.w && y >= 8 && y < 8 + c.source.h;
        // The clip is in picture coordinates and does not move the image: the clip {0, 0, 40, 30}
        // leaves columns 8 to 39 and rows 8 to 29 of the badge drawn at (8, 8).
        const bool inClip =
            !c.clip || (x >= c.clip->x && x < c.clip->x + c.clip->w && y >= c.clip->y && y < c.clip->y + c.clip->h);
        if (inDestination && inClip) {
          const sample::Rgb colour = sample::BadgePixel(bx, by);
          // The key works by colour and not by place: each pixel that equals it, wherever it lies
          // in the badge, leaves the ground visible.
          const bool keyed =
              (c.key == kCorner && colour == sample::BadgePixel(0, 0)) || (c.key == kGiven && colour == c.given);
          if (!keyed) expected = ToRgb(colour);
        }
        if (picture->At(x, y) != expected) {
          ++wrong;
          ADD_FAILURE() << c.function << " pixel (" << x << ", " << y << "): " << Hex(picture->At(x, y))
                        << ", expected " << Hex(expected);
        }
      }
    }
  }
}

// Scaled twice over, every badge pixel whose neighbours share its colour becomes a
// 2 x 2 block of that colour, whatever the scaler does at the edges.
TEST(RenderCommand, ScaledImageFillsItsDestination) {
  const auto picture =
      Render({"--size", "100x100", "--image", kSample, sample::kBadge565Name, "2", "2", "96", "96"}, "scaled");
  ASSERT_TRUE(picture);
  int wrong = 0;
  // The outermost badge pixels are left out, so that the neighbours read below stay within 0 to
  // 47.
  for (int by = 1; by < 47 && wrong < 5; ++by) {
    for (int bx = 1; bx < 47 && wrong < 5; ++bx) {
      const sample::Rgb colour = sample::BadgePixel(bx, by);
      bool uniform = true;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) uniform = uniform && sample::BadgePixel(bx + dx, by + dy) == colour;
      }
      if (!uniform) continue;
      // Walks the 2 x 2 block by rows. Badge pixel (10, 20) covers x 22 and 23, y 42 and 43, the 2
      // added being the destination's offset.
      for (int q = 0; q < 4; ++q) {
        const int x = 2 + 2 * bx + q % 2;
        const int y = 2 + 2 * by + q / 2;
        if (picture->At(x, y) != ToRgb(colour)) {
          ++wrong;
          ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << Hex(picture->At(x, y)) << ", expected "
                        << Hex(ToRgb(colour)) << " of badge pixel (" << bx << ", " << by << ")";
        }
      }
    }
  }
  // The destination spans columns 2 to 97, so 1 and 98 are the nearest columns that must stay
  // black.
  EXPECT_EQ(picture->At(1, 50), 0u) << "left of the destination";
  EXPECT_EQ(picture->At(98, 50), 0u) << "right of the destination";
}

}  // namespace
