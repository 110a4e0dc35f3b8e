#include "gradient/diagonal_rows.h"

#include "gradient/gradient_types.h"

namespace zipgfx {
namespace {

bool CoversArea(ConstPixelSpan ramp, int rw) {
  return ramp.data != nullptr && ramp.size >= static_cast<std::size_t>(rw);
}

}  // namespace

// 32-bit x86 code may keep float intermediates in 80-bit x87 registers; going
// through a volatile float rounds every one of them to single precision, as on SSE.
float ComputeRowStep(int rw, int rh) {
  volatile float width = static_cast<float>(rw);
  volatile float height = static_cast<float>(rh);
  volatile float step = width / height;
  return step;
}

int ComputeRowShift(int row, float step, int rw) {
  if (rw <= 0) return 0;
  volatile float position = static_cast<float>(row);
  volatile float shift = position * step;
  const float rounded = shift;
  if (!(rounded < static_cast<float>(rw))) return rw - 1;
  const int k = static_cast<int>(rounded);
  return k < rw ? (k < 0 ? 0 : k) : rw - 1;
}

void MirrorRamp(ConstPixelSpan ramp, PixelSpan mirror) {
  const std::size_t count = ramp.size < mirror.size ? ramp.size : mirror.size;
  for (std::size_t j = 0; j < count; ++j) mirror.data[count - 1 - j] = ramp.data[j];
}

bool BuildDiagonalRows(int type, const DiagonalRamps& ramps, int rw, int rh, PixelSpan destination, std::size_t pitch) {
  // Types 5 and 8 show the window S[k .. k + rw - 1] (type 8 read backwards, from the
  // mirrors); types 7 and 6 the window S[rw - k .. 2rw - k - 1] (type 6 backwards).
  // Either way a row is the tail of one ramp followed by the head of the other.
  ConstPixelSpan first;
  ConstPixelSpan second;
  bool windowAtLeft = false;  // the first ramp's part starts at column 0
  switch (type) {
    case kGradientFromTopLeft:
      first = ramps.a, second = ramps.b, windowAtLeft = true;
      break;
    case kGradientFromBottomRight:
      first = ramps.bMirror, second = ramps.aMirror, windowAtLeft = true;
      break;
    case kGradientFromBottomLeft:
      first = ramps.b, second = ramps.a;
      break;
    case kGradientFromTopRight:
      first = ramps.aMirror, second = ramps.bMirror;
      break;
    default:
      return false;
  }
  if (rw <= 0 || rh <= 0) return true;
  if (!CoversArea(first, rw) || !CoversArea(second, rw) || destination.data == nullptr) return false;
  const std::size_t width = static_cast<std::size_t>(rw);
  const std::size_t lastRow = static_cast<std::size_t>(rh) - 1;
  if (pitch < width || (lastRow != 0 && pitch > (SIZE_MAX - width) / lastRow) ||
      destination.size < lastRow * pitch + width) {
    return false;
  }

  const float step = ComputeRowStep(rw, rh);
  for (int i = 0; i < rh; ++i) {
    Pixel565* const row = destination.data + static_cast<std::size_t>(i) * pitch;
    const std::size_t k = static_cast<std::size_t>(ComputeRowShift(i, step, rw));
    if (windowAtLeft) {
      CopyPixels(first.data + k, width - k, row);
      CopyPixels(second.data, k, row + (width - k));
    } else {
      CopyPixels(first.data, width - k, row + k);
      CopyPixels(second.data + (width - k), k, row);
    }
  }
  return true;
}

}  // namespace zipgfx
