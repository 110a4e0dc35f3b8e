// Painting through the library many times leaves the process with as many graphics
// objects as before: every device context, bitmap and region a call makes is gone when
// it returns, on every path (the diagonal types' scratch bitmap, its fallback when the
// bitmap cannot be made, rectangles the types refuse). Windows only.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hostile/gdi_objects_count.h"
#include "support/dib_surface.h"

namespace {

using namespace zipgfx_test;

struct Fill {
  std::string what;
  RECT rect;
};

TEST(GdiLeaks, EveryGradientTypeManyTimesLeavesNoGraphicsObject) {
  DibSurface target(64, 48, DibSurface::kRgb32);
  ASSERT_TRUE(target.IsValid());
  const std::vector<Fill> fills = {
      {"64 x 48", {0, 0, 64, 48}},
      {"odd 5 x 3 inside", {3, 4, 8, 7}},
      {"one pixel wide", {10, 0, 11, 48}},
      {"one row high", {0, 20, 64, 21}},
      {"partly outside the target", {-20, -10, 30, 20}},
      {"empty", {5, 5, 5, 30}},
      {"right left of left", {30, 0, 10, 20}},
      {"bottom above top", {0, 30, 20, 10}},
      // Too large for any scratch bitmap: the average-colour fallback.
      {"100000 x 100000", {0, 0, 100000, 100000}},
      {"the whole coordinate range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
      {"at the largest coordinates", {INT32_MAX - 3, INT32_MAX - 2, INT32_MAX, INT32_MAX}},
  };
  auto paintAll = [&] {
    for (const Fill& fill : fills) {
      for (int type = 0; type <= 10; ++type) GradientFillRect(target.Dc(), &fill.rect, 0x00102030, 0x00F0E0D0, type);
    }
  };
  paintAll();  // lets the graphics system make whatever it keeps for good
  const DWORD before = CountGdiObjects();
  ASSERT_GT(before, 0u) << "cannot count graphics objects";
  for (int round = 0; round < 200; ++round) paintAll();
  EXPECT_EQ(CountGdiObjects(), before) << "after 200 rounds of " << fills.size() << " rectangles x 11 types";
}

}  // namespace
