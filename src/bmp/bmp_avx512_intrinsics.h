// The AVX-512 intrinsics of bmp_rows_avx512.cpp, and the one switch of the test build
// that runs them on processors without AVX-512: with ZIPGFX_EMULATED_AVX512 defined
// they come from SIMDe's portable versions under their usual names, the level's
// kernels are compiled for the processor the other levels run on, and the level's
// table says that it runs wherever AVX2 does. Only that test build defines it; the
// library always uses the processor's own instructions.
#pragma once

#ifdef ZIPGFX_EMULATED_AVX512
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
#define ZIPGFX_AVX512
#else
#include <immintrin.h>
// F for the 512-bit vectors, BW for their 8- and 16-bit lanes, VL for the same on
// 128 and 256 bits, VBMI for the byte permutes.
#define ZIPGFX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#endif

namespace zipgfx {

#ifdef ZIPGFX_EMULATED_AVX512
constexpr bool kAvx512Emulated = true;
#else
constexpr bool kAvx512Emulated = false;
#endif

}  // namespace zipgfx
