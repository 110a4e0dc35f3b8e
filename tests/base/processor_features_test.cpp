// What the library decides from a processor's CPUID words and XCR0, held to the reports
// of real processors: the vector level and the carry-less CRC on 128- and 256-bit registers. Each row holds the
// words as such a processor reports them (the bits that decide are its documented
// features), so that a check that reads the wrong bit, or forgets the operating
// system's part (XCR0), gives one of them the wrong level: on a user's processor, a
// crash with an illegal instruction. Run on emulated older processors too
// (tests/emulated_processors.cmake), where ZIPGFX_EXPECTED_LEVEL,
// ZIPGFX_EXPECTED_CARRYLESS and ZIPGFX_EXPECTED_WIDE_CARRYLESS say what the processor is.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/processor_features.h"

namespace {

using zipgfx::CpuidReport;
using zipgfx::VectorLevel;

const char* NameOf(VectorLevel level) {
  switch (level) {
    case VectorLevel::kScalar:
      return "scalar";
    case VectorLevel::kSse2:
      return "SSE2";
    case VectorLevel::kSsse3:
      return "SSSE3";
    case VectorLevel::kAvx2:
      return "AVX2";
    case VectorLevel::kAvx512:
      return "AVX-512";
  }
  return "?";
}

struct Processor {
  const char* name;
  CpuidReport report;
  VectorLevel level;
  bool carrylessMultiply;
  bool wideCarrylessMultiply = false;  // VPCLMULQDQ (leaf 7 ECX bit 10) with the AVX2 level
};

// The leaves as the processors report them: leaf 0's highest leaf, leaf 1's ECX and
// EDX, leaf 7's EBX and ECX, and XCR0 as the operating system sets it (0 where leaf 1
// has no OSXSAVE).
constexpr CpuidReport Report(std::uint32_t maxLeaf, std::uint32_t leaf1Ecx, std::uint32_t leaf1Edx,
                             std::uint32_t leaf7Ebx, std::uint32_t leaf7Ecx, std::uint64_t xcr0) {
  CpuidReport report;
  report.maxLeaf = maxLeaf;
  report.leaf1Ecx = leaf1Ecx;
  report.leaf1Edx = leaf1Edx;
  report.leaf7Ebx = leaf7Ebx;
  report.leaf7Ecx = leaf7Ecx;
  report.xcr0 = xcr0;
  return report;
}

// Leaf 1 ECX without OSXSAVE (bit 27), as a system that does not enable XSAVE leaves it.
constexpr std::uint32_t WithoutOsxsave(std::uint32_t leaf1Ecx) { return leaf1Ecx & ~(1u << 27); }
// Leaf 1 ECX without SSE4.1 (bit 19), as a hypervisor's feature mask may leave it.
constexpr std::uint32_t WithoutSse41(std::uint32_t leaf1Ecx) { return leaf1Ecx & ~(1u << 19); }

constexpr std::uint32_t kIntelEdx = 0xBFEBFBFF;  // SSE2 (bit 26) among the rest
constexpr std::uint32_t kHaswellEcx = 0x7FFAFBFF;
constexpr std::uint32_t kWestmereEcx = 0x029EE3FF;
constexpr std::uint32_t kIceLakeEbx = 0xF3BFB7EF, kIceLakeEcx = 0x40417F5E;

const Processor kProcessors[] = {
    {"Pentium III: SSE, no SSE2", Report(3, 0x00000000, 0x0383FBFF, 0, 0, 0), VectorLevel::kScalar, false},
    {"Pentium 4 (Prescott): SSE3, no SSSE3", Report(5, 0x0000641D, kIntelEdx, 0, 0, 0), VectorLevel::kSse2, false},
    {"Athlon 64 X2: SSE3, no SSSE3", Report(1, 0x00000001, 0x178BFBFF, 0, 0, 0), VectorLevel::kSse2, false},
    {"Core 2 (Conroe): SSSE3, no SSE4.1", Report(10, 0x0000E3BD, kIntelEdx, 0, 0, 0), VectorLevel::kSsse3, false},
    {"Core i7 (Nehalem): SSE4.2, no PCLMULQDQ, no AVX", Report(11, 0x0098E3BD, kIntelEdx, 0, 0, 0), VectorLevel::kSsse3,
     false},
    {"Xeon (Westmere): PCLMULQDQ, no AVX", Report(11, kWestmereEcx, kIntelEdx, 0, 0, 0), VectorLevel::kSsse3, true},
    {"Westmere model of a hypervisor that masks SSE4.1", Report(11, WithoutSse41(kWestmereEcx), kIntelEdx, 0, 0, 0),
     VectorLevel::kSsse3, false},
    {"Core i7 (Sandy Bridge): AVX, no AVX2", Report(13, 0x1FBAE3FF, kIntelEdx, 0, 0, 0x7), VectorLevel::kSsse3, true},
    {"Core i7 (Haswell)", Report(13, kHaswellEcx, kIntelEdx, 0x000027AB, 0, 0x7), VectorLevel::kAvx2, true},
    {"Haswell, the system not saving the YMM state (XCR0 3)", Report(13, kHaswellEcx, kIntelEdx, 0x000027AB, 0, 0x3),
     VectorLevel::kSsse3, true},
    {"Haswell, a system without XSAVE (no OSXSAVE)",
     Report(13, WithoutOsxsave(kHaswellEcx), kIntelEdx, 0x000027AB, 0, 0), VectorLevel::kSsse3, true},
    {"Ryzen (Zen 3): AVX2, no AVX-512", Report(16, 0x7ED8320B, 0x178BFBFF, 0x219C97A9, 0x0040068C, 0x207),
     VectorLevel::kAvx2, true, true},
    {"Xeon (Skylake-SP): AVX-512 F, BW, VL, no VBMI", Report(22, kHaswellEcx, kIntelEdx, 0xD19FFFEB, 0x00000008, 0x2E7),
     VectorLevel::kAvx2, true},
    {"Xeon (Cascade Lake): AVX-512 F, BW, VL, no VBMI",
     Report(22, kHaswellEcx, kIntelEdx, 0xD39FFFFB, 0x00000818, 0x2E7), VectorLevel::kAvx2, true},
    {"Xeon (Ice Lake-SP): AVX-512 with VBMI", Report(27, kHaswellEcx, kIntelEdx, kIceLakeEbx, kIceLakeEcx, 0x2E7),
     VectorLevel::kAvx512, true, true},
    {"Ice Lake-SP, the system saving only the YMM state (XCR0 7)",
     Report(27, kHaswellEcx, kIntelEdx, kIceLakeEbx, kIceLakeEcx, 0x7), VectorLevel::kAvx2, true, true},
    {"Ice Lake-SP, the system saving the ZMM registers but not the opmasks (XCR0 0xC7)",
     Report(27, kHaswellEcx, kIntelEdx, kIceLakeEbx, kIceLakeEcx, 0xC7), VectorLevel::kAvx2, true, true},
    {"EPYC (Zen 4) under a hypervisor", Report(16, 0xFFFA3203, 0x178BFBFD, 0xF1BF07AB, 0x00405FC6, 0xE7),
     VectorLevel::kAvx512, true, true},
};

TEST(ProcessorFeatures, RealProcessorsGetTheirLevelAndCrc) {
  for (const Processor& processor : kProcessors) {
    const zipgfx::ProcessorFeatures features = zipgfx::FeaturesOf(processor.report);
    EXPECT_STREQ(NameOf(features.level), NameOf(processor.level)) << processor.name;
    EXPECT_EQ(features.carrylessMultiply, processor.carrylessMultiply) << processor.name;
    EXPECT_EQ(features.wideCarrylessMultiply, processor.wideCarrylessMultiply) << processor.name;
  }
}

// Leaf 7 is read only where leaf 0 offers it: a processor whose highest leaf is below
// 7 has no AVX2, whatever the words hold.
TEST(ProcessorFeatures, Leaf7CountsOnlyWhereLeaf0OffersIt) {
  const CpuidReport report = Report(6, kHaswellEcx, kIntelEdx, 0x000027AB, 0, 0x7);
  EXPECT_STREQ(NameOf(zipgfx::FeaturesOf(report).level), "SSSE3");
}

// This processor's features are decided from what it reports, and on an emulated
// processor they are the ones the emulation names.
TEST(ProcessorFeatures, ThisProcessorIsAsItReports) {
  const zipgfx::ProcessorFeatures read = zipgfx::FeaturesOf(zipgfx::ReadCpuid());
  const zipgfx::ProcessorFeatures& used = zipgfx::FeaturesOfThisProcessor();
  EXPECT_EQ(used.level, read.level);
  EXPECT_EQ(used.carrylessMultiply, read.carrylessMultiply);
  EXPECT_EQ(used.wideCarrylessMultiply, read.wideCarrylessMultiply);
  if (const char* level = std::getenv("ZIPGFX_EXPECTED_LEVEL")) {
    EXPECT_STREQ(NameOf(used.level), level);
  }
  if (const char* carryless = std::getenv("ZIPGFX_EXPECTED_CARRYLESS")) {
    EXPECT_EQ(used.carrylessMultiply, std::strcmp(carryless, "1") == 0);
  }
  if (const char* wide = std::getenv("ZIPGFX_EXPECTED_WIDE_CARRYLESS")) {
    EXPECT_EQ(used.wideCarrylessMultiply, std::strcmp(wide, "1") == 0);
  }
}

}  // namespace
