/*
 * Chooses which table of row kernels runs for a given vector level. The lookup walks the build's
 * list of tables; the processor's own choice is that lookup made once with the detected level and
 * kept in a static reference.
 */
#include "bmp/bmp_kernels.h"

#include "bmp/bmp_level_kernels.h"

namespace zipgfx {

namespace {

// The level files are built for x86 only (src/bmp/CMakeLists.txt).
const RowKernels* const kTables[] = {
    &kScalarKernels,
#if defined(__x86_64__) || defined(__i386__)
    &kSse2Kernels,   &kSsse3Kernels, &kAvx2Kernels, &kAvx512Kernels,
#endif
};

}  // namespace

RowKernelTableList RowKernelTables() { return {kTables, sizeof kTables / sizeof kTables[0]}; }

const RowKernels& RowKernelsOf(VectorLevel level) {
  const RowKernels* best = &kScalarKernels;
  for (const RowKernels* kernels : RowKernelTables()) {
    // Since the list ascends, a later match is a higher level and replaces the earlier one.
    if (kernels->level <= level) best = kernels;
  }
  return *best;
}

const RowKernels& RowKernelsOfThisProcessor() {
  static const RowKernels& kernels = RowKernelsOf(FeaturesOfThisProcessor().level);
  return kernels;
}

bool RunsOnThisProcessor(const RowKernels& kernels) { return kernels.runsFrom <= FeaturesOfThisProcessor().level; }

}  // namespace zipgfx
