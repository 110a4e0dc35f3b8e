// The gradient types of GradientFillRect, named after where the first colour lies.
#pragma once

namespace zipgfx {

enum GradientType : int {
  kGradientVertical = 1,            // c1 along the top edge, c2 towards the bottom
  kGradientVerticalMirrored = 2,    // c1 top and bottom, c2 at the split row
  kGradientHorizontal = 3,          // c1 along the left edge, c2 towards the right
  kGradientHorizontalMirrored = 4,  // c1 left and right, c2 at the split column
  kGradientFromTopLeft = 5,         // the four diagonals, by the corner nearest c1
  kGradientFromTopRight = 6,
  kGradientFromBottomLeft = 7,
  kGradientFromBottomRight = 8,
  kGradientFourQuarters = 9,  // c1 in the centre, c2 towards all four corners
};

constexpr int kFirstGradientType = kGradientVertical;
constexpr int kLastGradientType = kGradientFourQuarters;

}  // namespace zipgfx
