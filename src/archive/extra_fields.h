// The extra fields of central and local headers, and what this reader takes from the
// ZIP64 one: the values of the size and offset fields that their headers saturate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/zip_records.h"
#include "base/byte_reader.h"

namespace zipgfx {

// Walks an extra field area: (id: 2 bytes, size: 2 bytes, data) one after the other.
class ExtraFieldReader {
 public:
  explicit ExtraFieldReader(const ByteReader& extra) : extra_(extra) {}
  // The next field's id and data; false at the end, and at a field whose data would
  // pass the end of the area, which ends the walk.
  bool Next(std::uint16_t* id, ByteReader* data);

 private:
  ByteReader extra_;
  std::size_t offset_ = 0;
};

// The data of the first field with id; false when there is none.
bool FindExtraField(const ByteReader& extra, std::uint16_t id, ByteReader* data);

// The central header's sizes and local header offset, each saturated one taken from
// the ZIP64 extra field in extra (the header's own extra field). False when a saturated
// field has no value there, or one of 4 GiB or more, which no offset in a file this
// reader maps can reach.
bool ResolveCentralSizes(const INTERNAL_FILE_INFO& header, const ByteReader& extra, ENTRY_SIZES* sizes);

// The same for a local header's two sizes (localHeaderOffset is left 0).
bool ResolveLocalSizes(const LOCAL_FILE_HEADER& header, const ByteReader& extra, ENTRY_SIZES* sizes);

}  // namespace zipgfx
