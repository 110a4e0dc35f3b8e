/*
 * Looks up folded names through three vectors that work as one: buckets_ holds the number of each
 * chain's first node, nodes_ the entries, and keys_ their text end to end. Insert and Find hash
 * the key and walk the chain at hash % bucketCount_, while Start and GetNext walk the chains in
 * bucket order. Nodes refer to each other and to their text by index and offset, so the links stay
 * valid when a vector grows.
 */
#include "archive/name_index.h"

#include <algorithm>
#include <cstring>

namespace zipgfx {

// Ignored once a key is entered, since existing chains depend on the old count.
void NameIndex::SetBucketCount(std::uint32_t count) {
  if (!IsEmpty()) return;
  bucketCount_ = count;
  buckets_.clear();
}

void NameIndex::Reserve(std::size_t entries, std::size_t keyUnits) {
  nodes_.reserve(entries);
  keys_.reserve(keyUnits);
}

std::uint32_t NameIndex::HashKey(const WCHAR* key, std::size_t length) {
  // Four UTF-16 units at a time, each step a multiply and a shift: a unit-by-unit hash
  // made a chain of one multiply per unit, a tenth of opening a large archive.
  constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    std::uint64_t word;
    // Copied because key + i need not be aligned for a 64-bit read.
    std::memcpy(&word, key + i, sizeof word);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  // The last 0 to 3 units go in singly: 6 units make one word and two single steps.
  for (; i < length; ++i) {
    hash = (hash ^ static_cast<std::uint16_t>(key[i])) * kMultiplier;
    hash ^= hash >> 32;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 29));
}

bool NameIndex::KeyEquals(const Node& node, const WCHAR* key, std::size_t length) const {
  return node.keyLength == length && std::equal(key, key + length, keys_.data() + node.keyOffset);
}

void NameIndex::Insert(const WCHAR* key, std::size_t length, const INTERNAL_FILE_INFO* value, KeyKind kind) {
  if (bucketCount_ == 0 || length > UINT16_MAX) return;
  if (buckets_.empty()) buckets_.assign(bucketCount_, kEnd);
  std::uint32_t hash = HashKey(key, length);
  Position* link = &buckets_[hash % bucketCount_];
  for (Position at = *link; at != kEnd; at = nodes_[at].next) {
    Node& node = nodes_[at];
    if (node.hash == hash && KeyEquals(node, key, length)) {
      if (kind == KeyKind::kName || node.kind == KeyKind::kSecondReading) {
        node.value = value;
        node.kind = kind;
      }
      return;
    }
  }
  // The new node takes the old chain head as its next, then becomes the head itself.
  Node node{static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint16_t>(length), kind, hash, *link, value};
  keys_.insert(keys_.end(), key, key + length);
  nodes_.push_back(node);
  *link = static_cast<Position>(nodes_.size() - 1);
}

const INTERNAL_FILE_INFO* NameIndex::Find(const WCHAR* key, std::size_t length) const {
  // Also covers a bucket count of 0, so the remainder below never divides by zero.
  if (buckets_.empty()) return nullptr;
  std::uint32_t hash = HashKey(key, length);
  for (Position at = buckets_[hash % bucketCount_]; at != kEnd; at = nodes_[at].next) {
    if (nodes_[at].hash == hash && KeyEquals(nodes_[at], key, length)) return nodes_[at].value;
  }
  return nullptr;
}

NameIndex::Position NameIndex::FirstNodeFrom(std::uint32_t bucket) const {
  for (; bucket < buckets_.size(); ++bucket) {
    if (buckets_[bucket] != kEnd) return buckets_[bucket];
  }
  return kEnd;
}

NameIndex::Position NameIndex::Start() const { return FirstNodeFrom(0); }

// At a chain's end the search resumes in the following bucket: with 17 buckets, hash 40 lies in
// bucket 6, so it goes on from 7.
void NameIndex::GetNext(Position* position, WideString* key, const INTERNAL_FILE_INFO** value, KeyKind* kind) const {
  if (*position == kEnd || *position >= nodes_.size()) {
    *position = kEnd;
    return;
  }
  const Node& node = nodes_[*position];
  key->assign(keys_.data() + node.keyOffset, node.keyLength);
  *value = node.value;
  if (kind != nullptr) *kind = node.kind;
  *position = node.next != kEnd ? node.next : FirstNodeFrom(node.hash % bucketCount_ + 1);
}

// bucketCount_ stays, so the next Insert allocates the same number of buckets.
void NameIndex::RemoveAll() {
  buckets_.clear();
  nodes_.clear();
  keys_.clear();
}

}  // namespace zipgfx
