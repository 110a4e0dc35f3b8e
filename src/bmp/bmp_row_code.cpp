/*
 * Names the row loops' instruction sets and reports the one this processor gets, worked out on the
 * first call and kept in a static for later ones.
 */
#include "bmp/bmp_row_code.h"

#include "base/processor_features.h"
#include "bmp/bmp_avx512_intrinsics.h"

namespace zipgfx {

const char* DescribeRowCode(RowCode code) {
  switch (code) {
    case RowCode::kScalar:
      return "scalar";
    case RowCode::kSse2:
      return "SSE2";
    case RowCode::kSsse3:
      return "SSSE3";
    case RowCode::kAvx2:
      return "AVX2";
    case RowCode::kAvx512:
      return "AVX-512";
  }
  return "?";
}

RowCode RowCodeOfProcessor() {
  static const RowCode code = [] {
    const VectorLevel level = FeaturesOfThisProcessor().level;
    // The emulated AVX-512 build offers that level wherever AVX2 runs.
    if (kAvx512Emulated && level >= VectorLevel::kAvx2) return RowCode::kAvx512;
    // The cast relies on both enums numbering their levels alike.
    return static_cast<RowCode>(level);
  }();
  return code;
}

}  // namespace zipgfx
