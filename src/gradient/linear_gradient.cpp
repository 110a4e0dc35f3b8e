// Types 1 and 3, painted by the platform's gradient fill straight onto the target,
// and the solid average fill on which the diagonal types fall back.
#include <windows.h>

#include "gradient/gradient_colors.h"
#include "gradient/gradient_fill.h"
#include "gradient/gradient_types.h"

namespace zipgfx {
namespace {

TRIVERTEX MakeVertex(LONG x, LONG y, COLORREF color) {
  const ColorChannels channels = SplitColor(color);
  TRIVERTEX vertex;
  vertex.x = x;
  vertex.y = y;
  vertex.Red = ToVertexChannel(channels.red);
  vertex.Green = ToVertexChannel(channels.green);
  vertex.Blue = ToVertexChannel(channels.blue);
  vertex.Alpha = kVertexAlpha;
  return vertex;
}

}  // namespace

void FillTwoColorRect(HDC dc, const RECT& span, COLORREF from, COLORREF to, ULONG mode) {
  TRIVERTEX vertices[2] = {MakeVertex(span.left, span.top, from), MakeVertex(span.right, span.bottom, to)};
  GRADIENT_RECT mesh = {0, 1};
  GradientFill(dc, vertices, 2, &mesh, 1, mode);
}

void FillLinearGradient(HDC target, const RECT* rect, COLORREF start, COLORREF end, int type) {
  if (type == kGradientVertical) {
    FillTwoColorRect(target, *rect, start, end, GRADIENT_FILL_RECT_V);
  } else if (type == kGradientHorizontal) {
    FillTwoColorRect(target, *rect, start, end, GRADIENT_FILL_RECT_H);
  }
}

// An opaque text output without text is the cheapest solid fill that needs no brush.
void FillSolidAverage(HDC target, const RECT* rect, COLORREF c1, COLORREF c2) {
  SetBkColor(target, AverageColor(c1, c2));
  ExtTextOutW(target, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

}  // namespace zipgfx
