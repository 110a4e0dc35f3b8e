// The tables of kernels the tests run: those of RowKernelTables() that this processor
// runs, so that a level added to the library is tested wherever a processor has it.
#pragma once

#include <vector>

#include "bmp/bmp_kernels.h"

namespace zipgfx_test {

// The scalar table first, then the vector levels in ascending order.
inline std::vector<const zipgfx::RowKernels*> TablesThisProcessorRuns() {
  std::vector<const zipgfx::RowKernels*> tables;
  for (const zipgfx::RowKernels* kernels : zipgfx::RowKernelTables()) {
    if (zipgfx::RunsOnThisProcessor(*kernels)) tables.push_back(kernels);
  }
  return tables;
}

// The same without the scalar table, which the others are held to.
inline std::vector<const zipgfx::RowKernels*> VectorTablesThisProcessorRuns() {
  std::vector<const zipgfx::RowKernels*> tables = TablesThisProcessorRuns();
  tables.erase(tables.begin());
  return tables;
}

}  // namespace zipgfx_test
