// Builds ZIP archives byte by byte, so that tests can make exactly the archive a case
// needs, good or crafted, and patch single fields afterwards at known offsets. The
// sample archive's maker, the benchmarks and the fuzz targets write theirs with it too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/little_endian.h"
#include "support/zip_offsets.h"

namespace zipgfx_test {

// Header fields that a ZIP64 extra field (0x0001) can hold.
enum Zip64Fields : std::uint8_t {
  kZip64Uncompressed = 1,
  kZip64Compressed = 2,
  kZip64LocalOffset = 4,  // central headers only
  kZip64Disk = 8,         // central headers only: the disk number start
};

struct ZipEntrySpec {
  std::string name;          // stored bytes, as they are
  Bytes data;                // the uncompressed bytes
  std::uint16_t method = 0;  // 0 stores data, 8 deflates it; other methods store `payload`
  std::uint16_t flags = 0;   // general purpose flags of both headers
  // With a data descriptor the local header carries zero CRC-32 and sizes, flag bit 3
  // is set, and a descriptor follows the data.
  bool dataDescriptor = false;
  std::optional<Bytes> payload;  // the compressed bytes, instead of what the builder makes
  Bytes centralExtra;
  Bytes localExtra;
  // The fields (Zip64Fields) that each header writes saturated (0xFFFFFFFF, 0xFFFF for
  // the disk) with their values in a ZIP64 extra field put before the other extra
  // fields, in the format's order, as writers do for entries beyond 4 GiB and streaming
  // writers for every entry. With a data descriptor the local values are 0 and the
  // descriptor's sizes 8 bytes wide.
  std::uint8_t centralZip64 = 0;
  std::uint8_t localZip64 = 0;
  std::string comment;
  // Fields the reader does not check, for writers that want particular bytes.
  std::uint16_t versionMadeBy = 0x031E;  // Unix, 3.0
  std::uint16_t versionNeeded = 20;
  std::uint16_t modifiedTime = 0x6000;  // 12:00
  std::uint16_t modifiedDate = 0x5A21;  // 2025-01-01
  std::uint32_t externalAttributes = 0;
};

// An entry with everything else at its default.
ZipEntrySpec Entry(std::string name, Bytes data, std::uint16_t method = 0);

struct ZipLayout {
  std::vector<std::uint32_t> localHeaderOffsets;
  std::vector<std::uint32_t> centralHeaderOffsets;
  // Where each entry's ZIP64 extra field begins (its id), or 0 when it has none.
  std::vector<std::uint32_t> localZip64Offsets;
  std::vector<std::uint32_t> centralZip64Offsets;
  std::uint32_t centralDirectoryOffset = 0;
  std::uint32_t zip64EndRecordOffset = 0;  // 0 without one
  std::uint32_t zip64LocatorOffset = 0;
  std::uint32_t endRecordOffset = 0;
};

// A ZIP64 end record and its locator, written before the end record as writers add
// them for more than 65,535 entries; the end record's fields named here are written
// saturated, the others as they are (counts above 65,535 modulo 65,536).
struct Zip64EndSpec {
  bool saturateCounts = true;
  bool saturateSize = false;
  bool saturateOffset = false;
  bool saturateDisks = false;
};

class ZipBuilder {
 public:
  ZipBuilder& Add(ZipEntrySpec entry);
  ZipBuilder& Add(const std::string& name, const Bytes& data, std::uint16_t method = 0);
  ZipBuilder& SetComment(std::string comment);
  // Bytes put before the archive; with adjust the stored offsets count them, as
  // `zip -A` does, otherwise they are relative to the archive's own start.
  ZipBuilder& SetPrefix(Bytes prefix, bool adjust);
  ZipBuilder& SetZip64End(Zip64EndSpec end);

  Bytes Build(ZipLayout* layout = nullptr) const;

 private:
  std::vector<ZipEntrySpec> entries_;
  std::string comment_;
  Bytes prefix_;
  bool adjustOffsets_ = false;
  std::optional<Zip64EndSpec> zip64End_;
};

// Raw deflate (no zlib header) of data at the given level; throws std::runtime_error
// when zlib fails.
Bytes DeflateRaw(const Bytes& data, int level = 6);
std::uint32_t Crc32Of(const Bytes& data);

// An Info-ZIP Unicode Path extra field (0x7075, version 1) that gives utf8Name for
// storedName; crcDelta != 0 makes its CRC-32 of the stored name stale.
Bytes UnicodePathField(const std::string& storedName, const std::string& utf8Name, std::uint32_t crcDelta = 0);

// Deterministic test data: text-like bytes that deflate about 3:1, or noise.
Bytes MakeText(std::size_t size, std::uint32_t seed = 1);
Bytes MakeNoise(std::size_t size, std::uint32_t seed = 1);

}  // namespace zipgfx_test
