// Bounds-checked little-endian reads over untrusted bytes: the mapped archive, an
// extracted BMP entry. Every field of a file goes through here; a read that would
// pass the end reports failure instead of returning anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/little_endian.h"

namespace zipgfx {

// a + b, unless it overflows 32 bits.
inline bool CheckedAdd(std::uint32_t a, std::uint32_t b, std::uint32_t* sum) {
  if (a > UINT32_MAX - b) return false;
  *sum = a + b;
  return true;
}

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  const std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

  // True when [offset, offset + length) lies inside the bytes; written as "size minus
  // length" so that nothing can overflow.
  bool Contains(std::size_t offset, std::size_t length) const { return length <= size_ && offset <= size_ - length; }

  // The bytes at offset when length of them are present, else null.
  const std::uint8_t* At(std::size_t offset, std::size_t length) const {
    return Contains(offset, length) ? data_ + offset : nullptr;
  }

  // The record of type Record at offset when all of it is present, else null. Only for
  // records made of byte arrays, which need no alignment and read the same on any host.
  template <typename Record>
  const Record* RecordAt(std::size_t offset) const {
    static_assert(alignof(Record) == 1 && std::is_trivially_copyable<Record>::value, "a record is made of byte arrays");
    return reinterpret_cast<const Record*>(At(offset, sizeof(Record)));
  }

  bool ReadU16(std::size_t offset, std::uint16_t* value) const {
    if (!Contains(offset, 2)) return false;
    *value = LoadLittleEndian16(data_ + offset);
    return true;
  }

  bool ReadU32(std::size_t offset, std::uint32_t* value) const {
    if (!Contains(offset, 4)) return false;
    *value = LoadLittleEndian32(data_ + offset);
    return true;
  }

  bool ReadS32(std::size_t offset, std::int32_t* value) const {
    std::uint32_t bits;
    if (!ReadU32(offset, &bits)) return false;
    *value = static_cast<std::int32_t>(bits);
    return true;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zipgfx
