// The tables of kernels and the choice among them: the tables of this build ascend
// from the scalar one, a level gets the highest table at or below it, and this
// processor gets the table of its level and runs the tables below it. Run on emulated
// older processors too (tests/emulated_processors.cmake), where ZIPGFX_EXPECTED_LEVEL
// names the table the processor must get.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "base/processor_features.h"
#include "bmp/bmp_kernels.h"
#include "bmp/bmp_level_kernels.h"

namespace {

using zipgfx::RowKernels;
using zipgfx::VectorLevel;

constexpr VectorLevel kLevels[] = {VectorLevel::kScalar, VectorLevel::kSse2, VectorLevel::kSsse3, VectorLevel::kAvx2,
                                   VectorLevel::kAvx512};

// Every entry is set: a table takes the level below's kernel where it has none.
bool HasEveryEntry(const RowKernels& k) {
  return k.name != nullptr && k.convert555 != nullptr && k.convertBitFields16 != nullptr &&
         k.convertBitFields32 != nullptr && k.packRgb24 != nullptr && k.packRgb32 != nullptr &&
         k.convertPalette4 != nullptr && k.convertPalette8 != nullptr && k.fillRun != nullptr &&
         k.expandLiteral8 != nullptr && k.expandLiteral4 != nullptr && k.expandRuns8 != nullptr &&
         k.expandRuns4 != nullptr;
}

TEST(BmpKernels, TablesAscendFromTheScalarOne) {
  const zipgfx::RowKernelTableList tables = zipgfx::RowKernelTables();
  ASSERT_GE(tables.count, 1u);
  EXPECT_EQ(tables.tables[0], &zipgfx::kScalarKernels);
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(tables.count, 5u) << "every level on x86";
#endif
  std::set<std::string> names;
  const RowKernels* below = nullptr;
  for (const RowKernels* kernels : tables) {
    EXPECT_TRUE(HasEveryEntry(*kernels)) << kernels->name;
    EXPECT_TRUE(names.insert(kernels->name).second) << kernels->name;
    // A level emulated in portable code may run below its own level, never above it.
    EXPECT_LE(kernels->runsFrom, kernels->level) << kernels->name;
    if (below != nullptr) {
      EXPECT_LT(below->level, kernels->level) << kernels->name;
    }
    below = kernels;
  }
}

TEST(BmpKernels, EachLevelGetsTheHighestTableAtOrBelowIt) {
  for (VectorLevel level : kLevels) {
    const RowKernels& chosen = zipgfx::RowKernelsOf(level);
    EXPECT_LE(chosen.level, level) << chosen.name;
    for (const RowKernels* kernels : zipgfx::RowKernelTables()) {
      if (kernels->level <= level) {
        EXPECT_LE(kernels->level, chosen.level) << kernels->name;
      }
    }
  }
}

TEST(BmpKernels, ThisProcessorGetsTheTableOfItsLevel) {
  const VectorLevel level = zipgfx::FeaturesOfThisProcessor().level;
  const RowKernels& kernels = zipgfx::RowKernelsOfThisProcessor();
  EXPECT_EQ(&kernels, &zipgfx::RowKernelsOf(level));
  EXPECT_TRUE(zipgfx::RunsOnThisProcessor(kernels));
  if (const char* expected = std::getenv("ZIPGFX_EXPECTED_LEVEL")) {
    EXPECT_STREQ(kernels.name, expected);
  }
  // It runs every table up to its level, and one above only where that is emulated.
  for (const RowKernels* table : zipgfx::RowKernelTables()) {
    EXPECT_EQ(zipgfx::RunsOnThisProcessor(*table), table->runsFrom <= level) << table->name;
    if (table->level <= level) {
      EXPECT_TRUE(zipgfx::RunsOnThisProcessor(*table)) << table->name;
    }
  }
}

}  // namespace
