#include "base/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ZIPGFX_X86_CPUID 1
#endif

namespace zipgfx {
namespace {

// The feature bits, as the processor manuals number them. Leaf 1, EDX and ECX:
constexpr std::uint32_t kSse2 = 1u << 26;
constexpr std::uint32_t kPclmulqdq = 1u << 1;
constexpr std::uint32_t kSsse3 = 1u << 9;
constexpr std::uint32_t kSse41 = 1u << 19;
constexpr std::uint32_t kOsxsave = 1u << 27;
constexpr std::uint32_t kAvx = 1u << 28;
// Leaf 7, EBX and ECX:
constexpr std::uint32_t kAvx2 = 1u << 5;
constexpr std::uint32_t kAvx512F = 1u << 16;
constexpr std::uint32_t kAvx512Bw = 1u << 30;
constexpr std::uint32_t kAvx512Vl = 1u << 31;
constexpr std::uint32_t kAvx512Vbmi = 1u << 1;
constexpr std::uint32_t kVpclmulqdq = 1u << 10;
// XCR0: the SSE and upper YMM halves (bits 1 and 2), and for AVX-512 the opmask
// registers and all 512 bits of the 32 vector registers too (bits 5, 6 and 7).
constexpr std::uint64_t kYmmState = 0x06;
constexpr std::uint64_t kZmmState = 0xE6;

VectorLevel LevelOf(const CpuidReport& report) {
  if ((report.leaf1Edx & kSse2) == 0) return VectorLevel::kScalar;
  if ((report.leaf1Ecx & kSsse3) == 0) return VectorLevel::kSse2;
  // AVX2 also needs the operating system to save the upper halves of the YMM
  // registers on a thread switch, which it says through OSXSAVE and XCR0.
  const bool ymmSaved =
      (report.leaf1Ecx & kOsxsave) != 0 && (report.leaf1Ecx & kAvx) != 0 && (report.xcr0 & kYmmState) == kYmmState;
  if (!ymmSaved || report.maxLeaf < 7 || (report.leaf7Ebx & kAvx2) == 0) return VectorLevel::kSsse3;
  constexpr std::uint32_t kAvx512 = kAvx512F | kAvx512Bw | kAvx512Vl;
  const bool avx512 = (report.leaf7Ebx & kAvx512) == kAvx512 && (report.leaf7Ecx & kAvx512Vbmi) != 0;
  return avx512 && (report.xcr0 & kZmmState) == kZmmState ? VectorLevel::kAvx512 : VectorLevel::kAvx2;
}

}  // namespace

ProcessorFeatures FeaturesOf(const CpuidReport& report) {
  ProcessorFeatures features;
  features.level = LevelOf(report);
  features.carrylessMultiply =
      (report.leaf1Edx & kSse2) != 0 && (report.leaf1Ecx & kPclmulqdq) != 0 && (report.leaf1Ecx & kSse41) != 0;
  // The AVX2 level has seen the YMM state saved, and leaf 7 read.
  features.wideCarrylessMultiply =
      features.carrylessMultiply && features.level >= VectorLevel::kAvx2 && (report.leaf7Ecx & kVpclmulqdq) != 0;
  return features;
}

CpuidReport ReadCpuid() {
  CpuidReport report;
#ifdef ZIPGFX_X86_CPUID
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // 0 also where the processor has no CPUID instruction.
  report.maxLeaf = __get_cpuid_max(0, nullptr);
  if (report.maxLeaf >= 1) {
    __cpuid(1, eax, ebx, ecx, edx);
    report.leaf1Ecx = ecx;
    report.leaf1Edx = edx;
  }
  if (report.maxLeaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    report.leaf7Ebx = ebx;
    report.leaf7Ecx = ecx;
  }
  if ((report.leaf1Ecx & kOsxsave) != 0) {
    // The raw instruction: _xgetbv would need the xsave target for the whole file.
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    report.xcr0 = static_cast<std::uint64_t>(high) << 32 | low;
  }
#endif
  return report;
}

const ProcessorFeatures& FeaturesOfThisProcessor() {
  static const ProcessorFeatures features = FeaturesOf(ReadCpuid());
  return features;
}

}  // namespace zipgfx
