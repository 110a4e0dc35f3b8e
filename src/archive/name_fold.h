// The one letter-case fold applied to stored entry names and to requested names, so
// that a look-up ignores case. It is Unicode's simple case folding (mostly to lower
// case), from a table of its own, so that both builds and every Windows locale index
// the same keys.
#pragma once

#include "archive/wide_string.h"

namespace zipgfx {

// The fold of one UTF-16 unit: its simple or common case folding in Unicode's
// CaseFolding.txt, and U+0130 (capital I with dot above) to i. Units without one,
// surrogates included, stay as they are.
WCHAR FoldNameCharacter(WCHAR c);

// Folds every unit of a name in place.
void FoldName(WideString* name);

}  // namespace zipgfx
