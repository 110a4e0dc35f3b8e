// The table of the letter-case fold, made by scripts/make_fold_table.py from Unicode's
// CaseFolding.txt: a unit c folds to c + kFoldDeltas[kFoldPageOf[c >> 8]][c & 0xFF],
// modulo 2^16. Page 0 holds no folds and stands for every page without one.
#pragma once

#include <cstdint>

namespace zipgfx {

constexpr int kFoldPageCount = 19;

extern const std::uint8_t kFoldPageOf[256];
extern const std::uint16_t kFoldDeltas[kFoldPageCount][256];

}  // namespace zipgfx
