// The name index: folded entry name -> that entry's central file header in the view.
// A chained hash table whose bucket count is set once, before the first insertion, so
// that it never re-hashes; the keys live in one arena, the headers are not copied.
// An entry may have a second key, a second reading of its stored name, which finds it
// only where no entry has that key as its own name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/wide_string.h"
#include "archive/zip_records.h"

namespace zipgfx {

class NameIndex {
 public:
  // Where an iteration stands: a node, or kEnd after the last one.
  using Position = std::uint32_t;
  static constexpr Position kEnd = UINT32_MAX;
  static constexpr std::uint32_t kDefaultBucketCount = 17;

  // What a key is to its entry. A later key equal to an earlier one replaces its value,
  // so that the last of several entries whose names fold alike is found; but a second
  // reading never replaces an entry's own name, so that adding second readings changes
  // nothing that the names themselves find.
  enum class KeyKind : std::uint16_t {
    kName,           // the name as the archive gives it
    kSecondReading,  // another decoding of the same stored bytes
  };

  // Sets the bucket count; only while the index is empty. A count of 0 makes an
  // index that stays empty.
  void SetBucketCount(std::uint32_t count);
  std::uint32_t BucketCount() const { return bucketCount_; }

  // Makes room for entries keys of keyUnits units in all, so that a directory walk that
  // announces its size allocates the index once instead of growing it step by step.
  void Reserve(std::size_t entries, std::size_t keyUnits);

  // Enters key (already folded) with value, replacing the value of an equal key as
  // KeyKind says. Keys of more than 65,535 units are not entered (entry names have at
  // most 259).
  void Insert(const WCHAR* key, std::size_t length, const INTERNAL_FILE_INFO* value, KeyKind kind = KeyKind::kName);
  // The value of key (already folded), or null.
  const INTERNAL_FILE_INFO* Find(const WCHAR* key, std::size_t length) const;

  bool IsEmpty() const { return nodes_.empty(); }
  std::size_t Count() const { return nodes_.size(); }

  // Iteration bucket by bucket, over every key: Start() gives the first (kEnd when
  // empty); GetNext gives the key at position, its value and (when kind is given) its
  // kind, and moves position to the one after it.
  Position Start() const;
  void GetNext(Position* position, WideString* key, const INTERNAL_FILE_INFO** value, KeyKind* kind = nullptr) const;

  void RemoveAll();

 private:
  struct Node {
    std::uint32_t keyOffset;
    std::uint16_t keyLength;
    KeyKind kind;
    std::uint32_t hash;
    Position next;  // the next node of the same bucket
    const INTERNAL_FILE_INFO* value;
  };

  static std::uint32_t HashKey(const WCHAR* key, std::size_t length);
  bool KeyEquals(const Node& node, const WCHAR* key, std::size_t length) const;
  Position FirstNodeFrom(std::uint32_t bucket) const;

  std::uint32_t bucketCount_ = kDefaultBucketCount;
  std::vector<Position> buckets_;  // allocated at the first insertion
  std::vector<Node> nodes_;
  std::vector<WCHAR> keys_;
};

}  // namespace zipgfx
