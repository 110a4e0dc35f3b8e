#include "archive/name_fold.h"

namespace zipgfx {
namespace {

// Blocks in which upper and lower case alternate: the even (or odd) unit is the capital
// and the unit after it its small letter.
struct AlternatingBlock {
  char16_t first;  // first capital
  char16_t last;   // last small letter
};

constexpr AlternatingBlock kAlternatingBlocks[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177}, {0x0179, 0x017E},
    {0x0182, 0x0185}, {0x01A0, 0x01A5}, {0x01CD, 0x01DC}, {0x01DE, 0x01EF}, {0x01F8, 0x021F},
    {0x0222, 0x0233}, {0x0246, 0x024F}, {0x03D8, 0x03EF}, {0x0460, 0x0481}, {0x048A, 0x04BF},
    {0x04C1, 0x04CE}, {0x04D0, 0x052F}, {0x1E00, 0x1E95}, {0x1EA0, 0x1EFF},
};

WCHAR FoldOutsideAscii(char16_t c) {
  // Latin-1 capitals, but for the multiplication sign.
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<WCHAR>(c + 0x20);
  if (c == 0x0178) return 0x00FF;  // Y with diaeresis: its small letter is in Latin-1
  if (c == 0x0130) return 0x0069;  // capital I with dot above
  // Greek capitals with tonos, the plain capitals, and final sigma.
  if (c == 0x0386) return 0x03AC;
  if (c >= 0x0388 && c <= 0x038A) return static_cast<WCHAR>(c + 0x25);
  if (c == 0x038C) return 0x03CC;
  if (c == 0x038E || c == 0x038F) return static_cast<WCHAR>(c + 0x3F);
  if ((c >= 0x0391 && c <= 0x03A1) || (c >= 0x03A3 && c <= 0x03AB)) return static_cast<WCHAR>(c + 0x20);
  if (c == 0x03C2) return 0x03C3;
  // Cyrillic.
  if (c >= 0x0400 && c <= 0x040F) return static_cast<WCHAR>(c + 0x50);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<WCHAR>(c + 0x20);
  if (c == 0x04C0) return 0x04CF;
  // Armenian and the full-width Latin capitals.
  if (c >= 0x0531 && c <= 0x0556) return static_cast<WCHAR>(c + 0x30);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<WCHAR>(c + 0x20);
  for (const AlternatingBlock& block : kAlternatingBlocks) {
    if (c >= block.first && c <= block.last) {
      return ((c - block.first) & 1) == 0 ? static_cast<WCHAR>(c + 1) : static_cast<WCHAR>(c);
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
  // units are ASCII: those fold in line, without the call.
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
