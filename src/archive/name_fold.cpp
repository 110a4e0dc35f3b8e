#include "archive/name_fold.h"

#include "archive/name_fold_table.h"

namespace zipgfx {
namespace {

// Most pages hold no range, and the most a page holds is 50 (Latin Extended-A and -B).
WCHAR FoldOutsideAscii(char16_t c) {
  const unsigned page = c >> 8;
  for (unsigned i = kFoldPageStart[page]; i < kFoldPageStart[page + 1]; ++i) {
    const FoldRange& range = kFoldRanges[i];
    if (c < range.first) break;
    const unsigned offset = static_cast<unsigned>(c - range.first);
    if ((offset & range.everyOther) == 0 && (offset >> range.everyOther) < range.count) {
      return static_cast<WCHAR>(static_cast<char16_t>(c + range.delta));
    }
  }
  return static_cast<WCHAR>(c);
}

}  // namespace

WCHAR FoldNameCharacter(WCHAR c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<WCHAR>(c + 0x20) : c;
  return FoldOutsideAscii(static_cast<char16_t>(c));
}

void FoldName(WideString* name) {
  // Every name of an archive and of a look-up passes here, and nearly all of their
  // units are ASCII: those fold in line, without the table.
  // Capitals add 0x20 without a branch, since names mix the cases unpredictably.
  for (WCHAR& c : *name) {
    if (c < 0x80) {
      c = static_cast<WCHAR>(c + ((static_cast<unsigned>(c - 'A') < 26u) << 5));
    } else {
      c = FoldOutsideAscii(static_cast<char16_t>(c));
    }
  }
}

}  // namespace zipgfx
