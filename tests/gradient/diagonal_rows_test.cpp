// The portable part of the diagonal gradients: row shifts in single precision, the
// rows built from two half ramps with one or two block copies, and the mirrors. The
// ramps here are symbolic: A[j] is 0xA000 + j and B[j] is 0xB000 + j, so every pixel
// names its source.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gradient/diagonal_rows.h"

namespace {

using zipgfx::BuildDiagonalRows;
using zipgfx::ComputeRowShift;
using zipgfx::ComputeRowStep;
using zipgfx::DiagonalRamps;
using zipgfx::Pixel565;

constexpr Pixel565 kUntouched = 0x5555;

Pixel565 SymbolA(int j) { return static_cast<Pixel565>(0xA000 + j); }
Pixel565 SymbolB(int j) { return static_cast<Pixel565>(0xB000 + j); }

std::string NameOf(Pixel565 pixel) {
  if (pixel == kUntouched) return "--";
  std::ostringstream name;
  if ((pixel & 0xF000) == 0xA000 || (pixel & 0xF000) == 0xB000) {
    name << ((pixel & 0xF000) == 0xA000 ? 'A' : 'B') << (pixel & 0x0FFF);
  } else {
    name << "0x" << std::hex << pixel;
  }
  return name.str();
}

// The half ramps of an area rw wide and their mirrors, as PaintDiagonalRect prepares them.
struct SymbolicRamps {
  explicit SymbolicRamps(int rw) : a(rw), b(rw), aMirror(rw), bMirror(rw) {
    for (int j = 0; j < rw; ++j) a[j] = SymbolA(j), b[j] = SymbolB(j);
    zipgfx::MirrorRamp({a.data(), a.size()}, {aMirror.data(), aMirror.size()});
    zipgfx::MirrorRamp({b.data(), b.size()}, {bMirror.data(), bMirror.size()});
  }
  DiagonalRamps View() const {
    DiagonalRamps ramps;
    ramps.a = {a.data(), a.size()};
    ramps.b = {b.data(), b.size()};
    ramps.aMirror = {aMirror.data(), aMirror.size()};
    ramps.bMirror = {bMirror.data(), bMirror.size()};
    return ramps;
  }
  std::vector<Pixel565> a, b, aMirror, bMirror;
};

// Exactly as large as the area needs, so that AddressSanitizer catches any overrun.
std::vector<Pixel565> AreaBuffer(int rw, int rh, std::size_t pitch) {
  return std::vector<Pixel565>((rh - 1) * pitch + rw, kUntouched);
}

// Rows of pixel names, "A0 A1 / B0 A4", for comparison with the tables below.
std::string DescribeRows(const std::vector<Pixel565>& pixels, int width, int height, std::size_t pitch) {
  std::string text;
  for (int y = 0; y < height; ++y) {
    if (y != 0) text += " / ";
    for (int x = 0; x < width; ++x) {
      if (x != 0) text += ' ';
      text += NameOf(pixels[y * pitch + x]);
    }
  }
  return text;
}

// The pixel at column x of row i, straight from the full ramp S = A then B.
Pixel565 ExpectedPixel(int type, int rw, int k, int x) {
  int s = 0;
  switch (type) {
    case 5:
      s = k + x;
      break;
    case 6:
      s = rw - 1 + k - x;
      break;
    case 7:
      s = rw - k + x;
      break;
    case 8:
      s = 2 * rw - 1 - k - x;
      break;
  }
  return s < rw ? SymbolA(s) : SymbolB(s - rw);
}

TEST(RowShift, SinglePrecisionShifts) {
  struct Case {
    const char* name;
    int rw, rh;
    std::vector<int> shifts;  // k(0), k(1), ...
  };
  const Case cases[] = {
      {"5 x 3", 5, 3, {0, 1, 3}}, {"square 6", 6, 6, {0, 1, 2, 3, 4, 5}},    {"width 1", 1, 4, {0, 0, 0, 0}},
      {"height 1", 7, 1, {0}},    {"4 x 8", 4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    const float step = ComputeRowStep(c.rw, c.rh);
    for (int i = 0; i < c.rh; ++i) {
      EXPECT_EQ(ComputeRowShift(i, step, c.rw), c.shifts[i]) << c.name << ", row " << i;
    }
  }
}

TEST(RowShift, FloatRoundingGivesRow41OfTwoBy82TheShiftZero) {
  const float step = ComputeRowStep(2, 82);
  EXPECT_EQ(ComputeRowShift(40, step, 2), 0);
  EXPECT_EQ(ComputeRowShift(41, step, 2), 0);  // 41 * 2 / 82 is 1 exactly, but not in float
  EXPECT_EQ(ComputeRowShift(42, step, 2), 1);
  EXPECT_EQ(ComputeRowShift(81, step, 2), 1);
}

// The product rounds to single precision before it is cut to a whole shift, also where
// the 32-bit build's x87 unit would keep it wider: there 3 x fl(10 / 6) is just below 5,
// in single precision it is 5.0 exactly.
TEST(RowShift, ProductsThatRoundUpToAWholeNumberInSinglePrecision) {
  struct Case {
    int rw, rh, row, shift;
  } const kCases[] = {{10, 6, 3, 5}, {14, 6, 3, 7}, {2, 50, 25, 1}, {10, 12, 6, 5}};
  for (const Case& c : kCases) {
    EXPECT_EQ(ComputeRowShift(c.row, ComputeRowStep(c.rw, c.rh), c.rw), c.shift)
        << c.rw << " x " << c.rh << ", row " << c.row;
  }
}

TEST(RowShift, StaysWithinTheRampAndNeverFalls) {
  const int sizes[] = {1, 2, 3, 5, 7, 16, 31, 82, 255, 1000, 4097, 32767};
  for (int rw : sizes) {
    for (int rh : sizes) {
      const float step = ComputeRowStep(rw, rh);
      int previous = 0;
      for (int i = 0; i < rh; ++i) {
        const int k = ComputeRowShift(i, step, rw);
        ASSERT_TRUE(k >= previous && k <= rw - 1) << rw << " x " << rh << ", row " << i << ": k " << k;
        previous = k;
      }
    }
  }
}

TEST(DiagonalRows, WorkedExampleFiveByThree) {
  struct Case {
    int type;
    const char* rows;
  };
  const Case cases[] = {
      {5, "A0 A1 A2 A3 A4 / A1 A2 A3 A4 B0 / A3 A4 B0 B1 B2"},
      {6, "A4 A3 A2 A1 A0 / B0 A4 A3 A2 A1 / B2 B1 B0 A4 A3"},
      {7, "B0 B1 B2 B3 B4 / A4 B0 B1 B2 B3 / A2 A3 A4 B0 B1"},
      {8, "B4 B3 B2 B1 B0 / B3 B2 B1 B0 A4 / B1 B0 A4 A3 A2"},
  };
  const SymbolicRamps ramps(5);
  for (const Case& c : cases) {
    std::vector<Pixel565> area = AreaBuffer(5, 3, 5);
    ASSERT_TRUE(BuildDiagonalRows(c.type, ramps.View(), 5, 3, {area.data(), area.size()}, 5)) << "type " << c.type;
    EXPECT_EQ(DescribeRows(area, 5, 3, 5), c.rows) << "type " << c.type;
  }
}

TEST(DiagonalRows, EdgeCases) {
  struct Case {
    const char* name;
    int type, rw, rh;
    const char* rows;
  };
  const Case cases[] = {
      {"width 1, type 5", 5, 1, 3, "A0 / A0 / A0"},
      {"width 1, type 6", 6, 1, 3, "A0 / A0 / A0"},
      {"width 1, type 7", 7, 1, 3, "B0 / B0 / B0"},
      {"width 1, type 8", 8, 1, 3, "B0 / B0 / B0"},
      {"height 1, type 5", 5, 4, 1, "A0 A1 A2 A3"},
      {"height 1, type 6", 6, 4, 1, "A3 A2 A1 A0"},
      {"height 1, type 7", 7, 4, 1, "B0 B1 B2 B3"},
      {"height 1, type 8", 8, 4, 1, "B3 B2 B1 B0"},
      {"square, type 5", 5, 3, 3, "A0 A1 A2 / A1 A2 B0 / A2 B0 B1"},
      {"square, type 7", 7, 3, 3, "B0 B1 B2 / A2 B0 B1 / A1 A2 B0"},
  };
  for (const Case& c : cases) {
    const SymbolicRamps ramps(c.rw);
    std::vector<Pixel565> area = AreaBuffer(c.rw, c.rh, c.rw);
    ASSERT_TRUE(BuildDiagonalRows(c.type, ramps.View(), c.rw, c.rh, {area.data(), area.size()}, c.rw)) << c.name;
    EXPECT_EQ(DescribeRows(area, c.rw, c.rh, c.rw), c.rows) << c.name;
  }
}

TEST(DiagonalRows, TwoBy82Row41IsTheUnshiftedWindow) {
  const SymbolicRamps ramps(2);
  std::vector<Pixel565> area = AreaBuffer(2, 82, 2);
  ASSERT_TRUE(BuildDiagonalRows(5, ramps.View(), 2, 82, {area.data(), area.size()}, 2));
  EXPECT_EQ(NameOf(area[41 * 2]) + " " + NameOf(area[41 * 2 + 1]), "A0 A1");
  EXPECT_EQ(NameOf(area[42 * 2]) + " " + NameOf(area[42 * 2 + 1]), "A1 B0");
}

// Every size up to 17 x 17, every type, on a pitch wider than the area: each pixel of
// the area is the one the window formula names, and the gap between rows is untouched.
TEST(DiagonalRows, EveryPixelIsItsWindowOfTheFullRamp) {
  for (int type = 5; type <= 8; ++type) {
    for (int rw = 1; rw <= 17; ++rw) {
      const SymbolicRamps ramps(rw);
      for (int rh = 1; rh <= 17; ++rh) {
        const std::size_t pitch = rw + 3;
        std::vector<Pixel565> area = AreaBuffer(rw, rh, pitch);
        ASSERT_TRUE(BuildDiagonalRows(type, ramps.View(), rw, rh, {area.data(), area.size()}, pitch));
        const float step = ComputeRowStep(rw, rh);
        for (int i = 0; i < rh; ++i) {
          const int k = ComputeRowShift(i, step, rw);
          for (std::size_t x = 0; x < pitch && i * pitch + x < area.size(); ++x) {
            const Pixel565 expected = x < static_cast<std::size_t>(rw) ? ExpectedPixel(type, rw, k, x) : kUntouched;
            ASSERT_EQ(NameOf(area[i * pitch + x]), NameOf(expected))
                << "type " << type << ", " << rw << " x " << rh << ", row " << i << ", column " << x;
          }
        }
      }
    }
  }
}

// Four quarters of a 4 x 3 rectangle in one buffer of pitch 4, as type 9 paints them;
// every area is 2 wide, so all four share one pair of ramps.
TEST(DiagonalRows, QuartersOfFourByThree) {
  const SymbolicRamps ramps(2);
  std::vector<Pixel565> scratch(4 * 3, kUntouched);
  struct Quarter {
    int left, top, rw, rh, type;
  };
  const Quarter quarters[] = {{0, 0, 2, 1, 8}, {2, 0, 2, 1, 7}, {2, 1, 2, 2, 5}, {0, 1, 2, 2, 6}};
  for (const Quarter& q : quarters) {
    const std::size_t origin = q.top * 4 + q.left;
    ASSERT_TRUE(
        BuildDiagonalRows(q.type, ramps.View(), q.rw, q.rh, {scratch.data() + origin, scratch.size() - origin}, 4));
  }
  EXPECT_EQ(DescribeRows(scratch, 4, 3, 4), "B1 B0 B0 B1 / A1 A0 A0 A1 / B0 A1 A1 B0");
}

TEST(DiagonalRows, RefusesWhatDoesNotFitAndWritesNothing) {
  const SymbolicRamps ramps(4);
  const SymbolicRamps shortRamps(3);
  DiagonalRamps noMirrors = ramps.View();
  noMirrors.aMirror = {};
  noMirrors.bMirror = {};
  struct Case {
    const char* name;
    int type;
    DiagonalRamps ramps;
    std::size_t destinationSize, pitch;
    bool accepted;
  };
  const Case cases[] = {
      {"exact fit", 5, ramps.View(), 3 * 6 + 4, 6, true},
      {"destination one short", 5, ramps.View(), 3 * 6 + 3, 6, false},
      {"pitch below the width", 5, ramps.View(), 100, 3, false},
      {"ramps shorter than the area", 7, shortRamps.View(), 100, 6, false},
      {"type 6 without mirrors", 6, noMirrors, 100, 6, false},
      {"type 8 without mirrors", 8, noMirrors, 100, 6, false},
      {"type 5 needs no mirrors", 5, noMirrors, 100, 6, true},
      {"type 4", 4, ramps.View(), 100, 6, false},
      {"type 9", 9, ramps.View(), 100, 6, false},
  };
  for (const Case& c : cases) {
    std::vector<Pixel565> destination(c.destinationSize, kUntouched);
    EXPECT_EQ(BuildDiagonalRows(c.type, c.ramps, 4, 4, {destination.data(), destination.size()}, c.pitch), c.accepted)
        << c.name;
    if (!c.accepted) {
      EXPECT_EQ(destination, std::vector<Pixel565>(c.destinationSize, kUntouched)) << c.name;
    }
  }
  std::vector<Pixel565> untouched(8, kUntouched);
  EXPECT_TRUE(BuildDiagonalRows(5, ramps.View(), 0, 4, {untouched.data(), untouched.size()}, 4)) << "rw 0";
  EXPECT_TRUE(BuildDiagonalRows(5, ramps.View(), 4, 0, {untouched.data(), untouched.size()}, 4)) << "rh 0";
  EXPECT_TRUE(BuildDiagonalRows(5, ramps.View(), -3, 4, {nullptr, 0}, 4)) << "negative rw";
  EXPECT_EQ(untouched, std::vector<Pixel565>(8, kUntouched));
}

}  // namespace
