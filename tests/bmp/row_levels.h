// The vector levels that the tests hold to the scalar loops.
#pragma once

#include <vector>

#include "bmp/bmp_row_code.h"

namespace zipgfx_test {

// Every level above the scalar one, up to the best this processor runs, in ascending
// order. The loop runs over the enum, so that a level added to it is checked as soon
// as a processor reports it.
inline std::vector<zipgfx::RowCode> VectorLevels() {
  std::vector<zipgfx::RowCode> levels;
  const int best = static_cast<int>(zipgfx::RowCodeOfProcessor());
  for (int level = static_cast<int>(zipgfx::RowCode::kScalar) + 1; level <= best; ++level) {
    levels.push_back(static_cast<zipgfx::RowCode>(level));
  }
  return levels;
}

}  // namespace zipgfx_test
