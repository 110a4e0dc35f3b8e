// The case fold shared by stored and requested names: capitals of the scripts that
// names use become small letters, everything else stays.
#include <gtest/gtest.h>

#include "archive/name_fold.h"

namespace {

TEST(NameFold, FoldsCapitalsOfTheScriptsThatNamesUse) {
  struct Case {
    char16_t capital, small;
  } const kCases[] = {
      {u'A', u'a'}, {u'Z', u'z'}, {u'\u00C0', u'\u00E0'}, {u'\u00DE', u'\u00FE'}, {u'\u0100', u'\u0101'},
      {u'\u0141', u'\u0142'}, {u'\u0178', u'\u00FF'}, {u'\u017D', u'\u017E'}, {u'\u0386', u'\u03AC'},
      {u'\u0391', u'\u03B1'}, {u'\u03A3', u'\u03C3'}, {u'\u03C2', u'\u03C3'}, {u'\u0401', u'\u0451'},
      {u'\u0410', u'\u0430'}, {u'\u042F', u'\u044F'}, {u'\u0490', u'\u0491'}, {u'\u1EA0', u'\u1EA1'},
      {u'\uFF21', u'\uFF41'},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(zipgfx::FoldNameCharacter(c.capital), c.small) << std::hex << int(c.capital);
    EXPECT_EQ(zipgfx::FoldNameCharacter(c.small), c.small) << std::hex << int(c.small);
  }
}

TEST(NameFold, LeavesEverythingElse) {
  for (char16_t c : {u'/', u'\\', u'1', u'_', u'\u00D7', u'\u00DF', u'\u00F7', u'\u0131', u'\u4E2D', char16_t{0xD83D},
                     char16_t{0xDE00}, u'\uFFFD'}) {
    EXPECT_EQ(zipgfx::FoldNameCharacter(c), c) << std::hex << int(c);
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
