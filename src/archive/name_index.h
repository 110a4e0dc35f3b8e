// The name index: folded entry name -> that entry's central file header in the view.
// A chained hash table whose bucket count is set once, before the first insertion, so
// that it never re-hashes; the keys live in one arena, the headers are not copied.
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

  // Sets the bucket count; only while the index is empty. A count of 0 makes an
  // index that stays empty.
  void SetBucketCount(std::uint32_t count);
  std::uint32_t BucketCount() const { return bucketCount_; }

  // Makes room for entries keys of keyUnits units in all, so that a directory walk that
  // announces its size allocates the index once instead of growing it step by step.
  void Reserve(std::size_t entries, std::size_t keyUnits);

  // Enters key (already folded) with value, replacing the value of an equal key.
  void Insert(const WCHAR* key, std::size_t length, const INTERNAL_FILE_INFO* value);
  // The value of key (already folded), or null.
  const INTERNAL_FILE_INFO* Find(const WCHAR* key, std::size_t length) const;

  bool IsEmpty() const { return nodes_.empty(); }
  std::size_t Count() const { return nodes_.size(); }

  // Iteration bucket by bucket: Start() gives the first entry (kEnd when empty);
  // GetNext gives the entry at position and moves position to the one after it.
  Position Start() const;
  void GetNext(Position* position, WideString* key, const INTERNAL_FILE_INFO** value) const;

  void RemoveAll();

 private:
  struct Node {
    std::uint32_t keyOffset;
    std::uint32_t keyLength;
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
