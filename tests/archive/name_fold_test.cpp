// The case fold shared by stored and requested names: Unicode's simple case folding
// of the 16-bit plane, from the table that scripts/make_fold_table.py makes.
#include <gtest/gtest.h>

#include "archive/name_fold.h"

namespace {

using zipgfx::FoldNameCharacter;

TEST(NameFold, FoldsCapitalsOfTheScriptsThatNamesUse) {
  struct Case {
    char16_t capital, small;
  } const kCases[] = {
      {u'A', u'a'},           {u'Z', u'z'},           {u'\u00C0', u'\u00E0'}, {u'\u00DE', u'\u00FE'},
      {u'\u0100', u'\u0101'}, {u'\u0141', u'\u0142'}, {u'\u0178', u'\u00FF'}, {u'\u017D', u'\u017E'},
      {u'\u0386', u'\u03AC'}, {u'\u0391', u'\u03B1'}, {u'\u03A3', u'\u03C3'}, {u'\u03C2', u'\u03C3'},
      {u'\u0401', u'\u0451'}, {u'\u0410', u'\u0430'}, {u'\u042F', u'\u044F'}, {u'\u0490', u'\u0491'},
      {u'\u1EA0', u'\u1EA1'}, {u'\uFF21', u'\uFF41'},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FoldNameCharacter(c.capital), c.small) << std::hex << int(c.capital);
    EXPECT_EQ(FoldNameCharacter(c.small), c.small) << std::hex << int(c.small);
  }
}

// Pairs that a fold of hand-picked blocks missed, and some of every page the table has.
TEST(NameFold, FoldsAsUnicodeCaseFoldingDoes) {
  struct Case {
    char16_t unit, folded;
    const char* what;
  } const kCases[] = {
      {u'\u0243', u'\u0180', "B with stroke"},
      {u'\u0180', u'\u0180', "small b with stroke"},
      {u'\u01C4', u'\u01C6', "DZ with caron"},
      {u'\u01C5', u'\u01C6', "Dz with caron (title case)"},
      {u'\u01C6', u'\u01C6', "dz with caron"},
      {u'\u01C7', u'\u01C9', "LJ"},
      {u'\u01C8', u'\u01C9', "Lj"},
      {u'\u01CA', u'\u01CC', "NJ"},
      {u'\u01CB', u'\u01CC', "Nj"},
      {u'\u01F1', u'\u01F3', "DZ"},
      {u'\u01F2', u'\u01F3', "Dz"},
      {u'\u1E9E', u'\u00DF', "capital sharp s"},
      {u'\u00B5', u'\u03BC', "micro sign"},
      {u'\u0345', u'\u03B9', "combining ypogegrammeni"},
      {u'\u03F4', u'\u03B8', "capital theta symbol"},
      {u'\u0512', u'\u0513', "Cyrillic supplement"},
      {u'\u0531', u'\u0561', "Armenian"},
      {u'\u10A0', u'\u2D00', "Georgian"},
      {u'\u13F8', u'\u13F0', "Cherokee small letter ye"},
      {u'\uAB70', u'\u13A0', "Cherokee small letter a folds to its capital"},
      {u'\u1C80', u'\u0432', "Cyrillic rounded ve"},
      {u'\u1C90', u'\u10D0', "Georgian Mtavruli"},
      {u'\u1F08', u'\u1F00', "Greek extended"},
      {u'\u1FBC', u'\u1FB3', "alpha with prosgegrammeni"},
      {u'\u2126', u'\u03C9', "ohm sign"},
      {u'\u212A', u'k', "Kelvin sign"},
      {u'\u2160', u'\u2170', "Roman numeral one"},
      {u'\u24B6', u'\u24D0', "circled A"},
      {u'\u2C00', u'\u2C30', "Glagolitic"},
      {u'\u2C62', u'\u026B', "L with middle tilde"},
      {u'\uA640', u'\uA641', "Cyrillic extended-B"},
      {u'\uA7AE', u'\u026A', "small capital I"},
      {u'\u0130', u'i', "capital I with dot above, as the earlier fold had it"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FoldNameCharacter(c.unit), c.folded) << c.what << " (U+" << std::hex << int(c.unit) << ")";
  }
}

TEST(NameFold, LeavesEverythingElse) {
  for (char16_t c : {u'/', u'\\', u'1', u'_', u'\u00D7', u'\u00DF', u'\u00F7', u'\u0131', u'\u0149', u'\u4E2D',
                     char16_t{0xD83D}, char16_t{0xDE00}, u'\uFFFD', u'\uFB00'}) {
    EXPECT_EQ(FoldNameCharacter(c), c) << std::hex << int(c);
  }
}

// The fold this library had before its table: ASCII, Latin-1, Latin Extended-A, the
// regular pairs of Extended-B and Extended Additional, Greek, Cyrillic, Armenian and
// the full-width Latin letters.
char16_t EarlierFold(char16_t c) {
  struct Block {
    char16_t first, last;
  };
  static const Block kAlternating[] = {
      {0x0100, 0x012F}, {0x0132, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177}, {0x0179, 0x017E},
      {0x0182, 0x0185}, {0x01A0, 0x01A5}, {0x01CD, 0x01DC}, {0x01DE, 0x01EF}, {0x01F8, 0x021F},
      {0x0222, 0x0233}, {0x0246, 0x024F}, {0x03D8, 0x03EF}, {0x0460, 0x0481}, {0x048A, 0x04BF},
      {0x04C1, 0x04CE}, {0x04D0, 0x052F}, {0x1E00, 0x1E95}, {0x1EA0, 0x1EFF},
  };
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c < 0x80) return c;
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 0x20);
  if (c == 0x0178) return 0x00FF;
  if (c == 0x0130) return 0x0069;
  if (c == 0x0386) return 0x03AC;
  if (c >= 0x0388 && c <= 0x038A) return static_cast<char16_t>(c + 0x25);
  if (c == 0x038C) return 0x03CC;
  if (c == 0x038E || c == 0x038F) return static_cast<char16_t>(c + 0x3F);
  if ((c >= 0x0391 && c <= 0x03A1) || (c >= 0x03A3 && c <= 0x03AB)) return static_cast<char16_t>(c + 0x20);
  if (c == 0x03C2) return 0x03C3;
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  if (c == 0x04C0) return 0x04CF;
  if (c >= 0x0531 && c <= 0x0556) return static_cast<char16_t>(c + 0x30);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
  for (const Block& block : kAlternating) {
    if (c >= block.first && c <= block.last) return ((c - block.first) & 1) == 0 ? static_cast<char16_t>(c + 1) : c;
  }
  return c;
}

// Two units that the earlier fold made equal are equal under this one: every unit folds
// like its earlier fold does. So no name that matched before stops matching.
TEST(NameFold, EveryPairTheEarlierFoldMatchedStillMatches) {
  int mismatches = 0;
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const auto c = static_cast<char16_t>(unit);
    const WCHAR folded = FoldNameCharacter(c), viaEarlier = FoldNameCharacter(EarlierFold(c));
    if (folded != viaEarlier && ++mismatches <= 10) {
      ADD_FAILURE() << "U+" << std::hex << unit << " folds to U+" << int(folded) << ", its earlier fold U+"
                    << int(EarlierFold(c)) << " to U+" << int(viaEarlier);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Folding a folded unit changes nothing, so a folded request meets a folded key.
TEST(NameFold, AFoldedUnitStaysAsItIs) {
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const WCHAR folded = FoldNameCharacter(static_cast<char16_t>(unit));
    ASSERT_EQ(FoldNameCharacter(folded), folded) << "U+" << std::hex << unit;
  }
}

TEST(NameFold, FoldNameFoldsEveryUnitAsFoldNameCharacterDoes) {
  zipgfx::WideString name;
  for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) name.push_back(static_cast<WCHAR>(unit));
  zipgfx::WideString folded = name;
  zipgfx::FoldName(&folded);
  for (std::size_t i = 0; i < name.size(); ++i) {
    ASSERT_EQ(folded[i], FoldNameCharacter(name[i])) << "U+" << std::hex << i;
  }
}

// FoldName folds ASCII in line, not through FoldNameCharacter: of the units below 0x80
// only 'A' to 'Z' change; '@', '[', '`' and '{' beside them stay.
TEST(NameFold, FoldNameFoldsExactlyTheAsciiCapitals) {
  zipgfx::WideString name;
  for (WCHAR c = 0; c < 0x80; ++c) name.push_back(c);
  zipgfx::FoldName(&name);
  for (WCHAR c = 0; c < 0x80; ++c) {
    const WCHAR expected = c >= 'A' && c <= 'Z' ? static_cast<WCHAR>(c + 0x20) : c;
    EXPECT_EQ(name[c], expected) << std::hex << int(c);
  }
}

}  // namespace
