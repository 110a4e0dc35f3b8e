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
// The wide folding starts from eight blocks of 16 bytes; below twice that the narrow
// one is as fast.
constexpr std::size_t kWideFoldMinimum = 256;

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

bool HasWideCarrylessCrc32() { return FeaturesOfThisProcessor().wideCarrylessMultiply; }

#ifdef ZIPGFX_CARRYLESS_CRC
#define ZIPGFX_CARRYLESS __attribute__((target("pclmul,sse4.1")))
#define ZIPGFX_WIDE_CARRYLESS __attribute__((target("pclmul,sse4.1,avx2,vpclmulqdq")))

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

// The constants, each x^n mod P reflected and shifted left by one: x^(d+32) and
// x^(d-32) move a lane forward by d bits; x^64, then the polynomial and its Barrett
// constant, reduce the last lane.
alignas(32) const std::uint64_t kFold1024[4] = {0x01e88ef372, 0x014a7fe880, 0x01e88ef372, 0x014a7fe880};
alignas(32) const std::uint64_t kFold256[4] = {0x00f1da05aa, 0x015a546366, 0x00f1da05aa, 0x015a546366};
alignas(16) const std::uint64_t kFold512[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) const std::uint64_t kFold128[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) const std::uint64_t kFold64[2] = {0x0163cd6124, 0};
alignas(16) const std::uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

// The whole 16-byte blocks of data folded into x1, which holds the blocks before
// them, and the 128 bits reduced to the CRC-32 register value.
ZIPGFX_CARRYLESS inline std::uint32_t FinishFold(__m128i x1, const std::uint8_t* data, std::size_t length) {
  __m128i constants = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold128));
  for (; length >= 16; data += 16, length -= 16) x1 = Fold(x1, constants, Load(data));

  // 128 bits to 64.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i x2 = _mm_clmulepi64_si128(x1, constants, 0x10);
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

// Fold for four 256-bit lanes, each half moved forward by the same distance.
ZIPGFX_WIDE_CARRYLESS inline __m256i Fold(__m256i lane, __m256i constants, __m256i next) {
  const __m256i low = _mm256_clmulepi64_epi128(lane, constants, 0x00);
  const __m256i high = _mm256_clmulepi64_epi128(lane, constants, 0x11);
  return _mm256_xor_si256(_mm256_xor_si256(high, low), next);
}

ZIPGFX_WIDE_CARRYLESS inline __m256i Load256(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

}  // namespace

ZIPGFX_CARRYLESS std::uint32_t FoldCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
  __m128i x1 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(data + 16), x3 = Load(data + 32), x4 = Load(data + 48);
  data += 64;
  length -= 64;
  const __m128i constants = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold512));
  for (; length >= 64; data += 64, length -= 64) {
    x1 = Fold(x1, constants, Load(data));
    x2 = Fold(x2, constants, Load(data + 16));
    x3 = Fold(x3, constants, Load(data + 32));
    x4 = Fold(x4, constants, Load(data + 48));
  }
  // The four lanes into one, in the order of their bytes.
  const __m128i by128 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold128));
  x1 = Fold(x1, by128, x2);
  x1 = Fold(x1, by128, x3);
  x1 = Fold(x1, by128, x4);
  return FinishFold(x1, data, length);
}

// The same folding 128 bytes a step, in four lanes of two 16-byte blocks each.
ZIPGFX_WIDE_CARRYLESS std::uint32_t FoldCrc32Wide(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
  __m256i x1 = _mm256_xor_si256(Load256(data), _mm256_setr_epi32(static_cast<int>(crc), 0, 0, 0, 0, 0, 0, 0));
  __m256i x2 = Load256(data + 32), x3 = Load256(data + 64), x4 = Load256(data + 96);
  data += 128;
  length -= 128;
  const __m256i constants = _mm256_load_si256(reinterpret_cast<const __m256i*>(kFold1024));
  for (; length >= 128; data += 128, length -= 128) {
    x1 = Fold(x1, constants, Load256(data));
    x2 = Fold(x2, constants, Load256(data + 32));
    x3 = Fold(x3, constants, Load256(data + 64));
    x4 = Fold(x4, constants, Load256(data + 96));
  }
  // The four lanes into one, then its two blocks, in the order of their bytes. (No
  // vector may stand in memory: the Windows x64 compiler does not align the stack to
  // 32 bytes.)
  const __m256i by256 = _mm256_load_si256(reinterpret_cast<const __m256i*>(kFold256));
  x1 = Fold(x1, by256, x2);
  x1 = Fold(x1, by256, x3);
  x1 = Fold(x1, by256, x4);
  const __m128i by128 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold128));
  return FinishFold(Fold(_mm256_castsi256_si128(x1), by128, _mm256_extracti128_si256(x1, 1)), data, length);
}
#else
std::uint32_t FoldCrc32(std::uint32_t crc, const std::uint8_t*, std::size_t) { return crc; }
std::uint32_t FoldCrc32Wide(std::uint32_t crc, const std::uint8_t*, std::size_t) { return crc; }
#endif

std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
  // The folding and the table work on the register value, which the CRC keeps inverted.
  std::uint32_t value = ~crc;
  if (length >= kFoldMinimum && HasCarrylessCrc32()) {
    const std::size_t folded = length & ~static_cast<std::size_t>(15);
    value = length >= kWideFoldMinimum && HasWideCarrylessCrc32() ? FoldCrc32Wide(value, data, folded)
                                                                  : FoldCrc32(value, data, folded);
    data += folded;
    length -= folded;
  }
  for (; length > 0; ++data, --length) value = (value >> 8) ^ kByteTable[(value ^ *data) & 0xFF];
  return ~value;
}

}  // namespace zipgfx
