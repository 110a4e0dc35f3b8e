// Reading where the central directory lies from the records at the end of an archive:
// the end of central directory record and, before it, the ZIP64 end record's locator.
#pragma once

#include <cstdint>

#include "archive/unzip_checks.h"
#include "base/byte_reader.h"

namespace zipgfx {

// The central directory as the end records describe it.
struct DirectoryPlace {
  std::uint32_t entries = 0;  // central headers
  std::uint32_t size = 0;
  std::uint32_t offset = 0;  // from the start of the archive data
  std::uint32_t end = 0;     // file position of the record that follows the directory
};

enum class Zip64EndRecord {
  kAbsent,   // no locator just before the end record: the end record says it all
  kRead,     // the ZIP64 end record's values are in place
  kRefused,  // a locator, but no record that holds up: the archive does not open
};

// Reads the ZIP64 end record when its locator stands just before the end record at
// endRecordPosition, checking it as every record is checked: the record whole and
// with its signature, before the locator, on a single disk, its counts equal and its
// values below 4 GiB, no more entries than its directory can hold, and the locator's
// offset where the directory ends. The record stands just before the locator; the
// locator's offset, counted from the start of the archive data, places it only in a
// file without bytes in front (or whose offsets count them). With kRefused, refusal
// says which check refused it.
Zip64EndRecord ReadZip64EndRecord(const ByteReader& file, std::uint32_t endRecordPosition, DirectoryPlace* place,
                                  OpenCheck* refusal);

}  // namespace zipgfx
