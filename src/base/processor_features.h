// What this processor and its operating system offer the library's vector code: the
// instruction level of the BMP kernels, and whether the CRC-32 can fold with
// carry-less multiplication, on 128-bit or on 256-bit registers. Decided by a pure function of the CPUID words and the
// XCR0 value it is given, so that the decision can be held to the reports of real
// processors; this processor's are read once.
#pragma once

#include <cstdint>

namespace zipgfx {

// The instruction levels of the vector code, in ascending order: a level implies every
// level below it. kAvx512 stands for AVX-512 F, BW, VL and VBMI together.
enum class VectorLevel : std::uint8_t { kScalar, kSse2, kSsse3, kAvx2, kAvx512 };

// The CPUID words and XCR0 the decision reads, as the processor reports them.
struct CpuidReport {
  std::uint32_t maxLeaf = 0;  // leaf 0, EAX: the highest standard leaf
  std::uint32_t leaf1Ecx = 0;
  std::uint32_t leaf1Edx = 0;
  std::uint32_t leaf7Ebx = 0;  // leaf 7, subleaf 0
  std::uint32_t leaf7Ecx = 0;
  // The state components the operating system saves on a thread switch (XGETBV 0);
  // read only when leaf 1 reports OSXSAVE, since XGETBV faults otherwise.
  std::uint64_t xcr0 = 0;
};

struct ProcessorFeatures {
  VectorLevel level = VectorLevel::kScalar;
  // PCLMULQDQ, with SSE4.1 for the fold's final extract.
  bool carrylessMultiply = false;
  // VPCLMULQDQ on 256-bit registers, with AVX2 and the YMM state saved: the fold of
  // eight lanes a step.
  bool wideCarrylessMultiply = false;
};

ProcessorFeatures FeaturesOf(const CpuidReport& report);

// This processor's report; all zero on other architectures.
CpuidReport ReadCpuid();

// FeaturesOf(ReadCpuid()), decided on first use.
const ProcessorFeatures& FeaturesOfThisProcessor();

}  // namespace zipgfx
