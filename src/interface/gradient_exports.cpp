// The gradient export.
#include <zipgfx.h>

#include "gradient/gradient_fill.h"

extern "C" void WINAPI GradientFillRect(HDC target, const RECT* rect, COLORREF c1, COLORREF c2, int type) {
  try {
    zipgfx::FillGradientRect(target, rect, c1, c2, type);
  } catch (...) {
    // Nothing below throws (buffers are allocated without exceptions); this only keeps
    // any exception from crossing into the host.
  }
}
