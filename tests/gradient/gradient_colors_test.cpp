// The colour arithmetic of the gradients: average, midpoint and vertex channels.
#include <gtest/gtest.h>

#include "gradient/gradient_colors.h"

namespace {

// Each channel is v1 plus half the difference, with that half cut toward zero: from 10 to 13 gives
// 10 + 1 = 11, from 13 to 10 gives 13 - 1 = 12. Swapping the colours can therefore change the
// result by one.
TEST(GradientColors, MidpointRoundsTowardTheFirstColour) {
  struct Case {
    int v1, v2, midpoint;
  };
  const Case cases[] = {{0, 255, 127}, {255, 0, 128}, {10, 13, 11}, {13, 10, 12}, {7, 7, 7}, {0, 1, 0}, {1, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(zipgfx::MidpointChannel(c.v1, c.v2), c.midpoint) << c.v1 << ", " << c.v2;
  }
  EXPECT_EQ(zipgfx::MidpointColor(0x000000u, 0xFFFFFFu), 0x7F7F7Fu);
  EXPECT_EQ(zipgfx::MidpointColor(0xFFFFFFu, 0u), 0x808080u);
  EXPECT_EQ(zipgfx::MidpointColor(0xAA0D0A0Au, 0x550A0D0Du), 0x000C0B0Bu) << "bits 24-31 ignored";
}

TEST(GradientColors, AverageRoundsDown) {
  struct Case {
    COLORREF c1, c2, average;
  };
  // Channels must be averaged separately, with no carry into a neighbour: 1 and 2 give 1 in all
  // three bytes.
  const Case cases[] = {
      {0x00FFFFFFu, 0x00000000u, 0x007F7F7Fu},
      {0x00010101u, 0x00020202u, 0x00010101u},
      {0x00FF8040u, 0x00000000u, 0x007F4020u},  // red 0x40, green 0x80, blue 0xFF against black
      {0xFF000000u, 0x12000000u, 0x00000000u},  // bits 24-31 are ignored and come out zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zipgfx::AverageColor(c.c1, c.c2), c.average) << std::hex << c.c1 << ", " << c.c2;
  }
}

// The low byte stays zero, so full intensity is 0xFF00 and not 0xFFFF.
TEST(GradientColors, VertexChannelsAreEightBitValuesInTheHighByte) {
  EXPECT_EQ(zipgfx::ToVertexChannel(0xFF), 0xFF00);
  EXPECT_EQ(zipgfx::ToVertexChannel(0x80), 0x8000);
  EXPECT_EQ(zipgfx::ToVertexChannel(0), 0);
  EXPECT_EQ(zipgfx::kVertexAlpha, 0x00FF);
}

}  // namespace
