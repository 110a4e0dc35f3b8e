// The folding follows "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ
// Instruction" (Gopal, Ozturk et al., Intel, 2009): four 128-bit lanes are folded
// forward 512 bits per step, then into one lane, then reduced to 32 bits with a
// Barrett step, all in the bit-reflected domain of the ZIP polynomial 0xEDB88320.
#include "archive/entry_crc.h"

#include <array>

#include "base/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZIPGFX_CARRYLESS_CRC 1
#endif

namespace zipgfx {
namespace {

// Below this many bytes the folding's set-up costs more than it saves.
constexpr std::size_t kFoldMinimum = 64;

// The CRC-32 of each byte value, for the bytes the folding leaves (and for processors
// without carry-less multiplication).
constexpr std::array<std::uint32_t, 256> MakeByteTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0);
    table[byte] = crc;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kByteTable = MakeByteTable();

}  // namespace

bool HasCarrylessCrc32() { return FeaturesOfThisProcessor().carrylessMultiply; }

#ifdef ZIPGFX_CARRYLESS_CRC
#define ZIPGFX_CARRYLESS __attribute__((target("pclmul,sse4.1")))

namespace {

ZIPGFX_CARRYLESS inline __m128i Load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Multiplies the low and the high half of lane by the constants' halves and adds both
// to next: lane moved forward by the constants' distance.
ZIPGFX_CARRYLESS inline __m128i Fold(__m128i lane, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

}  // namespace

ZIPGFX_CARRYLESS std::uint32_t FoldCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
  // x^(512+32) and x^(512-32) mod P, then x^(128+32) and x^(128-32), then x^64, then
  // the polynomial and its Barrett constant; each reflected and shifted left by one.
  alignas(16) static const std::uint64_t kFold512[2] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const std::uint64_t kFold128[2] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const std::uint64_t kFold64[2] = {0x0163cd6124, 0};
  alignas(16) static const std::uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};
  __m128i x1 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(data + 16), x3 = Load(data + 32), x4 = Load(data + 48);
  data += 64;
  length -= 64;
  __m128i constants = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold512));
  for (; length >= 64; data += 64, length -= 64) {
    x1 = Fold(x1, constants, Load(data));
    x2 = Fold(x2, constants, Load(data + 16));
    x3 = Fold(x3, constants, Load(data + 32));
    x4 = Fold(x4, constants, Load(data + 48));
  }
  constants = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold128));
  x1 = Fold(x1, constants, x2);
  x1 = Fold(x1, constants, x3);
  x1 = Fold(x1, constants, x4);
  for (; length >= 16; data += 16, length -= 16) x1 = Fold(x1, constants, Load(data));

  // 128 bits to 64.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x2 = _mm_clmulepi64_si128(x1, constants, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  constants = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), constants, 0x00), x2);
  // Barrett reduction to 32 bits.
  constants = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), constants, 0x10);
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, low32), constants, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}
#else
std::uint32_t FoldCrc32(std::uint32_t crc, const std::uint8_t*, std::size_t) { return crc; }
#endif

std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
  // The folding and the table work on the register value, which the CRC keeps inverted.
  std::uint32_t value = ~crc;
  if (length >= kFoldMinimum && HasCarrylessCrc32()) {
    const std::size_t folded = length & ~static_cast<std::size_t>(15);
    value = FoldCrc32(value, data, folded);
    data += folded;
    length -= folded;
  }
  for (; length > 0; ++data, --length) value = (value >> 8) ^ kByteTable[(value ^ *data) & 0xFF];
  return ~value;
}

}  // namespace zipgfx
