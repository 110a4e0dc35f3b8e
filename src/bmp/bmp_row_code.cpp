#include "bmp/bmp_row_code.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ZIPGFX_X86_ROWS 1
#endif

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
  }
  return "?";
}

#ifdef ZIPGFX_X86_ROWS

namespace {

// XCR0 through the raw instruction: _xgetbv would need the xsave target for the
// whole file.
std::uint64_t ReadExtendedControlRegister0() {
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return static_cast<std::uint64_t>(high) << 32 | low;
}

RowCode DetectRowCode() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (edx & bit_SSE2) == 0) return RowCode::kScalar;
  if ((ecx & bit_SSSE3) == 0) return RowCode::kSse2;
  // AVX2 also needs the operating system to save the upper halves of the YMM
  // registers on a thread switch (XCR0 bits 1 and 2).
  const bool systemSavesYmm =
      (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0 && (ReadExtendedControlRegister0() & 6) == 6;
  if (!systemSavesYmm || __get_cpuid_max(0, nullptr) < 7) return RowCode::kSsse3;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & bit_AVX2) != 0 ? RowCode::kAvx2 : RowCode::kSsse3;
}

}  // namespace

RowCode RowCodeOfProcessor() {
  static const RowCode code = DetectRowCode();
  return code;
}

#else  // no vector code on this architecture: the callers keep to the scalar loops

RowCode RowCodeOfProcessor() { return RowCode::kScalar; }

#endif

}  // namespace zipgfx
