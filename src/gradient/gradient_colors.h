// Colour arithmetic of the gradient fills: the channels of a COLORREF, the average
// colour of the solid fallback, the midpoint of the diagonal ramps and the 16-bit
// channel values of a gradient vertex. Only the low three bytes of a colour count.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zipgfx {

struct ColorChannels {
  int red;
  int green;
  int blue;
};

constexpr ColorChannels SplitColor(COLORREF color) {
  return {static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
          static_cast<int>((color >> 16) & 0xFFu)};
}

// Bits 24-31 of the result are zero whatever the input held there.
constexpr COLORREF JoinColor(ColorChannels channels) {
  return static_cast<COLORREF>(channels.red) | (static_cast<COLORREF>(channels.green) << 8) |
         (static_cast<COLORREF>(channels.blue) << 16);
}

// Each channel (v1 + v2) / 2, rounded down.
constexpr COLORREF AverageColor(COLORREF c1, COLORREF c2) {
  const ColorChannels a = SplitColor(c1);
  const ColorChannels b = SplitColor(c2);
  return JoinColor({(a.red + b.red) / 2, (a.green + b.green) / 2, (a.blue + b.blue) / 2});
}

// Each channel v1 - (v1 - v2) / 2 with the division truncating toward zero, so an
// odd difference rounds toward c1: (0, 255) gives 127 but (255, 0) gives 128.
constexpr int MidpointChannel(int v1, int v2) { return v1 - (v1 - v2) / 2; }

constexpr COLORREF MidpointColor(COLORREF c1, COLORREF c2) {
  const ColorChannels a = SplitColor(c1);
  const ColorChannels b = SplitColor(c2);
  return JoinColor({MidpointChannel(a.red, b.red), MidpointChannel(a.green, b.green), MidpointChannel(a.blue, b.blue)});
}

// The platform's gradient fill takes 16-bit channels: the 8-bit value goes into the
// high byte. The alpha of every vertex is 0x00FF, 255 in the low byte rather than a
// full-scale 0xFF00.
constexpr std::uint16_t ToVertexChannel(int value) { return static_cast<std::uint16_t>(value << 8); }
constexpr std::uint16_t kVertexAlpha = 0x00FF;

}  // namespace zipgfx
