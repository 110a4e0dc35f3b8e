// The instruction sets the row loops of the BMP decoding come in, and the one this
// processor runs: chosen once, from what the processor and its operating system offer.
#pragma once

#include <cstdint>

namespace zipgfx {

// The instruction sets the row loops come in, in ascending order: a level implies
// every level below it.
enum class RowCode : std::uint8_t { kScalar, kSse2, kSsse3, kAvx2 };

// The best level this processor (and its operating system, for the AVX registers)
// runs; kScalar on processors without SSE2 and on other architectures.
RowCode RowCodeOfProcessor();
const char* DescribeRowCode(RowCode code);

}  // namespace zipgfx
