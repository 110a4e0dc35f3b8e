// The name index alone: bucket counts, replacement of equal keys, bucket-by-bucket
// iteration, and the case fold shared by stored and requested names.
#include <gtest/gtest.h>

#include <set>

#include "archive/name_fold.h"
#include "archive/name_index.h"

namespace {

using zipgfx::INTERNAL_FILE_INFO;
using zipgfx::NameIndex;
using zipgfx::WideString;

WideString Key(const char16_t* text) { return WideString(text, text + std::char_traits<char16_t>::length(text)); }

const INTERNAL_FILE_INFO* Header(int n) {
  static INTERNAL_FILE_INFO headers[64];
  return &headers[n];
}

TEST(NameIndex, LaterEqualKeyReplacesTheValue) {
  NameIndex index;
  index.SetBucketCount(3);
  const WideString key = Key(u"images/logo.bmp");
  index.Insert(key.data(), key.size(), Header(1));
  index.Insert(key.data(), key.size(), Header(2));
  EXPECT_EQ(index.Count(), 1u);
  EXPECT_EQ(index.Find(key.data(), key.size()), Header(2));
  const WideString other = Key(u"images/logo.bm");
  EXPECT_EQ(index.Find(other.data(), other.size()), nullptr);
}

TEST(NameIndex, IteratesEveryEntryOnce) {
  NameIndex index;
  index.SetBucketCount(12);
  std::set<WideString> inserted;
  for (int i = 0; i < 40; ++i) {
    WideString key = Key(u"entry") + static_cast<WCHAR>(u'A' + i);
    index.Insert(key.data(), key.size(), Header(i));
    inserted.insert(key);
  }
  std::set<WideString> visited;
  NameIndex::Position position = index.Start();
  WideString key;
  const INTERNAL_FILE_INFO* value = nullptr;
  while (position != NameIndex::kEnd) {
    index.GetNext(&position, &key, &value);
    EXPECT_TRUE(visited.insert(key).second);
    EXPECT_EQ(index.Find(key.data(), key.size()), value);
  }
  EXPECT_EQ(visited, inserted);
}

TEST(NameIndex, EmptyIndexAndZeroBuckets) {
  NameIndex index;
  EXPECT_EQ(index.BucketCount(), NameIndex::kDefaultBucketCount);
  EXPECT_EQ(index.Start(), NameIndex::kEnd);
  index.SetBucketCount(0);
  const WideString key = Key(u"a");
  index.Insert(key.data(), key.size(), Header(0));
  EXPECT_TRUE(index.IsEmpty());
  EXPECT_EQ(index.Find(key.data(), key.size()), nullptr);
}

TEST(NameIndex, RemoveAllEmptiesIt) {
  NameIndex index;
  const WideString key = Key(u"a");
  index.Insert(key.data(), key.size(), Header(0));
  index.RemoveAll();
  EXPECT_TRUE(index.IsEmpty());
  EXPECT_EQ(index.Find(key.data(), key.size()), nullptr);
  EXPECT_EQ(index.Start(), NameIndex::kEnd);
}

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

}  // namespace
