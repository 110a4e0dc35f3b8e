// The gradient fill of GradientFillRect: checks the arguments and hands each type to
// its painter.
#include <windows.h>

#include <cstdint>

#include "gradient/gradient_fill.h"
#include "gradient/gradient_types.h"

namespace zipgfx {
namespace {

// top + (bottom - top) / 2, truncating toward zero; computed wide so that no pair of
// coordinates overflows, and always between the two, so it fits a LONG again.
LONG SplitCoordinate(LONG low, LONG high) {
  const std::int64_t difference = static_cast<std::int64_t>(high) - low;
  return static_cast<LONG>(low + difference / 2);
}

void PaintGradient(HDC target, const RECT* rect, COLORREF c1, COLORREF c2, int type) {
  switch (type) {
    case kGradientVertical:
    case kGradientHorizontal:
      FillLinearGradient(target, rect, c1, c2, type);
      break;
    case kGradientVerticalMirrored: {
      // With an odd height the lower part is one row taller; it starts with c2.
      const LONG mid = SplitCoordinate(rect->top, rect->bottom);
      const RECT upper = {rect->left, rect->top, rect->right, mid};
      const RECT lower = {rect->left, mid, rect->right, rect->bottom};
      FillLinearGradient(target, &upper, c1, c2, kGradientVertical);
      FillLinearGradient(target, &lower, c2, c1, kGradientVertical);
      break;
    }
    case kGradientHorizontalMirrored: {
      const LONG mid = SplitCoordinate(rect->left, rect->right);
      const RECT left = {rect->left, rect->top, mid, rect->bottom};
      const RECT right = {mid, rect->top, rect->right, rect->bottom};
      FillLinearGradient(target, &left, c1, c2, kGradientHorizontal);
      FillLinearGradient(target, &right, c2, c1, kGradientHorizontal);
      break;
    }
    default:
      FillDiagonalGradient(target, rect, c1, c2, type);
      break;
  }
}

}  // namespace

void FillGradientRect(HDC target, const RECT* rect, COLORREF c1, COLORREF c2, int type) {
  if (target == nullptr || rect == nullptr) return;
  // One unsigned comparison rejects 0, every negative type and everything above 9.
  if (static_cast<std::uint32_t>(type) - 1u > static_cast<std::uint32_t>(kLastGradientType - kFirstGradientType)) {
    return;
  }
  PaintGradient(target, rect, c1, c2, type);
}

}  // namespace zipgfx
