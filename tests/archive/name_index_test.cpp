// The name index alone: bucket counts, replacement of equal keys and bucket-by-bucket
// iteration.
#include <gtest/gtest.h>

#include <set>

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

}  // namespace
