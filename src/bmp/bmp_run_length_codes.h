// The codes of RLE8 and RLE4 streams, as both the decoder's state machine and the
// vector run loops read them. Every code is two bytes. A first byte of 1 to 255 is a
// run of that many pixels of the second byte's index (RLE4: of its two indices by
// turns, the high half first). A first byte of 0 is an escape, whose second byte ends
// the line or the bitmap, moves (a delta: two more bytes, right and up), or from 3 on
// begins a literal of that many indices (RLE4: two a byte, the left one in the high
// half), padded to a whole number of 16-bit words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zipgfx {

constexpr std::size_t kRleCodeBytes = 2;
constexpr std::uint8_t kRleEscape = 0;
// The second byte of an escape.
constexpr std::uint8_t kRleEndOfLine = 0;
constexpr std::uint8_t kRleEndOfBitmap = 1;
constexpr std::uint8_t kRleDelta = 2;
constexpr std::uint8_t kRleShortestLiteral = 3;
constexpr std::size_t kRleDeltaBytes = 2;

// The bytes of a literal of count kBits-bit indices, without and with its padding.
template <unsigned kBits>
constexpr std::size_t RleLiteralBytes(std::size_t count) {
  return kBits == 8 ? count : (count + 1) / 2;
}
template <unsigned kBits>
constexpr std::size_t RlePaddedLiteralBytes(std::size_t count) {
  const std::size_t bytes = RleLiteralBytes<kBits>(count);
  return bytes + (bytes & 1);
}
// The indices that bytes of a literal hold.
template <unsigned kBits>
constexpr std::size_t RleIndicesIn(std::size_t bytes) {
  return kBits == 8 ? bytes : 2 * bytes;
}

// Index i of a literal of 4-bit indices (and of a row of them), the left one of a
// byte in its high half.
inline unsigned NibbleAt(const std::uint8_t* indices, std::size_t i) {
  return (i & 1) != 0 ? indices[i / 2] & 0x0F : indices[i / 2] >> 4;
}

}  // namespace zipgfx
