// The diagonal row builder with arbitrary sizes, pitches, ramp lengths and pattern
// types. Every pixel of a built area must be the one its type's formula names in the
// full ramp S = A followed by B (A and B hold distinct values, so a wrong shift shows),
// nothing outside the area may change, and every refusal must leave the destination
// untouched.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gradient/diagonal_rows.h"

namespace {

using zipgfx::ConstPixelSpan;
using zipgfx::Pixel565;
using zipgfx::PixelSpan;

constexpr Pixel565 kUntouched = 0x5A5A;
// Destinations above this many pixels are not made; the builder is then handed one
// of 16 pixels, which it must refuse.
constexpr std::size_t kMaxPixels = 1u << 15;

// Reads the input from the front; zeros once it runs out.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
  std::int32_t Int() { return static_cast<std::int32_t>(Word() | static_cast<std::uint32_t>(Word()) << 16); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

// A size: usually small, sometimes any 16-bit value, sometimes any 32-bit one.
int ReadSize(InputReader* in) {
  const std::uint8_t mode = in->Byte();
  const std::uint16_t word = in->Word();
  switch (mode % 8) {
    case 0:
    case 1:
    case 2:
    case 3:
      return word % 64;
    case 4:
    case 5:
      return word % 1024;
    case 6:
      return static_cast<std::int16_t>(word);
    default:
      return static_cast<std::int32_t>(word | static_cast<std::uint32_t>(in->Word()) << 16);
  }
}

// k(i) as the format defines it: single-precision rw / rh, times i, truncated.
int ExpectedShift(int row, int rw, int rh) {
  volatile float step = static_cast<float>(rw) / static_cast<float>(rh);
  volatile float product = static_cast<float>(row) * step;
  const float shift = product;
  // Truncated, but never past the last column (float rounding can reach rw itself).
  return shift < static_cast<float>(rw) ? static_cast<int>(shift) : rw - 1;
}

std::size_t ExpectedIndex(int type, int rw, int k, int x) {
  switch (type) {
    case 5:
      return static_cast<std::size_t>(k + x);
    case 6:
      return static_cast<std::size_t>(rw - 1 + k - x);
    case 7:
      return static_cast<std::size_t>(rw - k + x);
    default:
      return static_cast<std::size_t>(2 * rw - 1 - k - x);
  }
}

bool AllUntouched(const std::vector<Pixel565>& pixels) {
  for (Pixel565 p : pixels) {
    if (p != kUntouched) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const std::uint8_t typeByte = in.Byte();
  const int type = typeByte < 240 ? typeByte % 12 : in.Int();
  const int rw = ReadSize(&in);
  const int rh = ReadSize(&in);
  const std::uint8_t flags = in.Byte();
  const std::size_t extraPitch = in.Byte() % 8;
  const bool shortRamp = (flags & 1) != 0;
  const bool shortDestination = (flags & 2) != 0;
  const bool narrowPitch = (flags & 4) != 0;

  // Ramps of rw pixels (one fewer when shortRamp), with room to spare sometimes. Past
  // kMaxPixels only the first pixels are made while the spans claim the whole length:
  // the builder must refuse such an area before it reads any ramp.
  const std::size_t width = rw > 0 ? static_cast<std::size_t>(rw) : 0;
  const std::size_t rampSize = shortRamp && width > 0 ? width - 1 : width + (flags >> 4);
  const std::size_t mirrored = rampSize < width ? rampSize : width;
  const std::size_t made = width <= kMaxPixels ? rampSize : kMaxPixels;
  std::vector<Pixel565> a(made), b(made), aMirror(made), bMirror(made);
  for (std::size_t j = 0; j < made; ++j) {
    a[j] = static_cast<Pixel565>(j & 0x7FFF);
    b[j] = static_cast<Pixel565>(0x8000 | (j & 0x7FFF));
  }
  if (mirrored <= made) {
    zipgfx::MirrorRamp(ConstPixelSpan{a.data(), mirrored}, PixelSpan{aMirror.data(), mirrored});
    zipgfx::MirrorRamp(ConstPixelSpan{b.data(), mirrored}, PixelSpan{bMirror.data(), mirrored});
    for (std::size_t j = 0; j < mirrored; ++j) {
      if (aMirror[mirrored - 1 - j] != a[j] || bMirror[mirrored - 1 - j] != b[j]) __builtin_trap();
    }
  }
  zipgfx::DiagonalRamps ramps{ConstPixelSpan{a.data(), rampSize}, ConstPixelSpan{b.data(), rampSize},
                              ConstPixelSpan{aMirror.data(), mirrored}, ConstPixelSpan{bMirror.data(), mirrored}};

  // The row shifts of any size stay within the area and follow the single-precision
  // arithmetic; checked on the first and last rows, whatever is built below.
  if (rw > 0 && rh > 0) {
    const float step = zipgfx::ComputeRowStep(rw, rh);
    for (int i = 0; i < rh && i < 64; ++i) {
      for (int row : {i, rh - 1 - i}) {
        const int k = zipgfx::ComputeRowShift(row, step, rw);
        if (k != ExpectedShift(row, rw, rh) || k < 0 || k > rw - 1) __builtin_trap();
      }
    }
  }

  const std::size_t pitch = narrowPitch && width > 0 ? width - 1 : width + extraPitch;
  const std::size_t rows = rh > 0 ? static_cast<std::size_t>(rh) : 0;
  const std::size_t needed = rows == 0 || width == 0 ? 0 : (rows - 1) * pitch + width;
  const bool tooLarge = needed > kMaxPixels;
  std::size_t given = tooLarge ? 16 : needed + extraPitch;
  if (shortDestination && needed > 0 && !tooLarge) given = needed - 1;
  std::vector<Pixel565> destination(given + 8, kUntouched);  // 8 guard pixels past the span
  const bool built = zipgfx::BuildDiagonalRows(type, ramps, rw, rh, PixelSpan{destination.data(), given}, pitch);

  const bool knownType = type >= 5 && type <= 8;
  const bool empty = rw <= 0 || rh <= 0;
  const bool refusable = shortRamp || (shortDestination && !empty) || narrowPitch || tooLarge;
  if (!knownType || empty) {
    if (built != (knownType && empty) || !AllUntouched(destination)) __builtin_trap();
    return 0;
  }
  if (!built) {
    if (!refusable || !AllUntouched(destination)) __builtin_trap();
    return 0;
  }
  if (refusable) __builtin_trap();

  const float step = zipgfx::ComputeRowStep(rw, rh);
  for (int i = 0; i < rh; ++i) {
    const int k = zipgfx::ComputeRowShift(i, step, rw);
    if (k != ExpectedShift(i, rw, rh) || k < 0 || k > rw - 1) __builtin_trap();
    const std::size_t rowStart = static_cast<std::size_t>(i) * pitch;
    for (int x = 0; x < rw; ++x) {
      const std::size_t s = ExpectedIndex(type, rw, k, x);
      const Pixel565 expected = s < width ? a[s] : b[s - width];
      if (destination[rowStart + static_cast<std::size_t>(x)] != expected) __builtin_trap();
    }
  }
  for (std::size_t p = 0; p < destination.size(); ++p) {
    const bool inArea = p / pitch < rows && p % pitch < width;
    if (!inArea && destination[p] != kUntouched) __builtin_trap();
  }
  return 0;
}
