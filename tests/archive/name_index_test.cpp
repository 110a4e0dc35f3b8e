// The name index alone: bucket counts, replacement of equal keys (names and second
// readings) and bucket-by-bucket iteration.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "archive/name_index.h"

namespace {

using zipgfx::INTERNAL_FILE_INFO;
using zipgfx::NameIndex;
using zipgfx::WideString;

// The length stops before the terminating zero, so a key is compared by its own units alone; each
// char16_t is converted to one WCHAR.
WideString Key(const char16_t* text) { return WideString(text, text + std::char_traits<char16_t>::length(text)); }

// Stands in for a parsed header: the tests compare only its address, never its content. The array
// is static, so the pointers outlive every index; n must stay within 0 to 63, and the highest used
// here is 39.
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
  // One unit shorter than the stored key and equal up to there, so a lookup that ignored the
  // length could wrongly match.
  const WideString other = Key(u"images/logo.bm");
  EXPECT_EQ(index.Find(other.data(), other.size()), nullptr);
}

// A second reading of a name (another decoding of the same stored bytes) finds its
// entry only where no entry has that key as its name; among themselves, second readings
// follow the rule of names: the last one counts.
TEST(NameIndex, ASecondReadingNeverDisplacesAName) {
  using Kind = NameIndex::KeyKind;
  struct Insertion {
    Kind kind;
    int header;
  };
  // found is the number of the header that must win, and kind is what the surviving entry must
  // report itself as.
  struct Case {
    const char* what;
    std::vector<Insertion> insertions;
    int found;
    Kind kind;
  } const kCases[] = {
      {"name, then a second reading", {{Kind::kName, 1}, {Kind::kSecondReading, 2}}, 1, Kind::kName},
      {"second reading, then a name", {{Kind::kSecondReading, 1}, {Kind::kName, 2}}, 2, Kind::kName},
      {"two second readings", {{Kind::kSecondReading, 1}, {Kind::kSecondReading, 2}}, 2, Kind::kSecondReading},
      {"two names", {{Kind::kName, 1}, {Kind::kName, 2}}, 2, Kind::kName},
      {"name, second reading, name", {{Kind::kName, 1}, {Kind::kSecondReading, 2}, {Kind::kName, 3}}, 3, Kind::kName},
      {"second reading, name, second reading",
       {{Kind::kSecondReading, 1}, {Kind::kName, 2}, {Kind::kSecondReading, 3}},
       2,
       Kind::kName},
  };
  const WideString key = Key(u"grüße.txt");
  for (const Case& c : kCases) {
    NameIndex index;
    index.SetBucketCount(5);
    for (const Insertion& insertion : c.insertions)
      index.Insert(key.data(), key.size(), Header(insertion.header), insertion.kind);
    EXPECT_EQ(index.Count(), 1u) << c.what;
    EXPECT_EQ(index.Find(key.data(), key.size()), Header(c.found)) << c.what;
    NameIndex::Position position = index.Start();
    WideString visited;
    const INTERNAL_FILE_INFO* value = nullptr;
    // Starts as the opposite of the expected kind, so a GetNext that left it unwritten would fail
    // the check below.
    Kind kind = c.kind == Kind::kName ? Kind::kSecondReading : Kind::kName;
    index.GetNext(&position, &visited, &value, &kind);
    EXPECT_EQ(kind, c.kind) << c.what;
    EXPECT_EQ(value, Header(c.found)) << c.what;
    // One entry is left whatever the order of insertion, so a single step must reach the end.
    EXPECT_EQ(position, NameIndex::kEnd) << c.what;
  }
}

TEST(NameIndex, IteratesEveryEntryOnce) {
  NameIndex index;
  // Forty entries in 12 buckets put at least four into some bucket, so the walk must go through
  // entries sharing a bucket as well as from bucket to bucket.
  index.SetBucketCount(12);
  std::set<WideString> inserted;
  for (int i = 0; i < 40; ++i) {
    // The last unit runs from 'A' to 'h' (65 + 39 = 104), so "entryA" (0) and "entrya" (32) are
    // both inserted: the index must keep keys apart that differ only in letter case.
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
    // A key met twice fails here; one that is missed shows in the comparison of the sets at the
    // end.
    EXPECT_TRUE(visited.insert(key).second);
    EXPECT_EQ(index.Find(key.data(), key.size()), value);
  }
  EXPECT_EQ(visited, inserted);
}

TEST(NameIndex, EmptyIndexAndZeroBuckets) {
  NameIndex index;
  EXPECT_EQ(index.BucketCount(), NameIndex::kDefaultBucketCount);
  EXPECT_EQ(index.Start(), NameIndex::kEnd);
  // With no buckets an entry has nowhere to go: Insert must drop it and Find must give null.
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
  // Start must give kEnd again, so that a loop over the emptied index makes no step.
  EXPECT_EQ(index.Start(), NameIndex::kEnd);
}

}  // namespace
