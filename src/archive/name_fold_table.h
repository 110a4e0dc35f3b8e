// The table of the letter-case fold, made by scripts/make_fold_table.py from Unicode's
// CaseFolding.txt: ranges of units that fold by the same delta, added modulo 2^16.
// The ranges of page p (units p * 256 to p * 256 + 255) are kFoldRanges from
// kFoldPageStart[p] up to kFoldPageStart[p + 1], in ascending order of their first
// unit; a unit no range holds stays as it is.
#pragma once

#include <cstdint>

namespace zipgfx {

struct FoldRange {
  std::uint16_t first;      // the first unit that folds
  std::uint16_t delta;      // added to each unit of the range
  std::uint8_t count;       // how many units fold
  std::uint8_t everyOther;  // 1: first, first + 2, ...; 0: first, first + 1, ...
};

constexpr int kFoldRangeCount = 195;

extern const std::uint8_t kFoldPageStart[257];
extern const FoldRange kFoldRanges[kFoldRangeCount];

}  // namespace zipgfx
