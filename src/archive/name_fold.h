// The one letter-case fold applied to stored entry names and to requested names, so
// that a look-up ignores case. It folds to lower case, by its own rules, so that both
// builds and every Windows locale index the same keys.
#pragma once

#include "archive/wide_string.h"

namespace zipgfx {

// Lower case of one UTF-16 unit: ASCII, Latin-1, Latin Extended-A and the regular
// pairs of Extended-B and Extended Additional, Greek, Cyrillic, Armenian and the
// full-width Latin letters. Everything else, surrogates included, stays as it is.
WCHAR FoldNameCharacter(WCHAR c);

// Folds every unit of a name in place.
void FoldName(WideString* name);

}  // namespace zipgfx
