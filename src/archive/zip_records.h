// The ZIP records as this reader sees them, with the format's own field names, and
// the result codes of the entry operations.
#pragma once

#include <cstdint>
#include <memory>

#include "archive/unzip_checks.h"
#include "base/byte_reader.h"
#include "base/little_endian.h"

struct libdeflate_decompressor;

namespace zipgfx {

// End of central directory record: 22 bytes, then the archive comment.
constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint32_t kEndRecordSize = 22;
// The record must begin within the last 65,534 bytes, which leaves room for a comment
// of up to 65,512 bytes.
constexpr std::uint32_t kEndRecordSearchSpan = 65534;

// ZIP64 end of central directory locator: 20 bytes just before the end record, giving
// where the ZIP64 end record is. Writers add both when the end record's 16-bit counts
// or 32-bit size and offset cannot hold the directory's (more than 65,535 entries).
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64LocatorSize = 20;

// ZIP64 end of central directory record: 56 bytes, then extensible data that nobody
// but an encrypting writer uses. Its size field counts what follows that field.
constexpr std::uint32_t kZip64EndRecordSignature = 0x06064b50;
constexpr std::uint32_t kZip64EndRecordSize = 56;
constexpr std::uint64_t kZip64EndRecordSizeField = kZip64EndRecordSize - 12;

// End record fields with these values say "see the ZIP64 end record"; central and
// local header fields with them "see the ZIP64 extra field".
constexpr std::uint16_t kSaturated16 = 0xFFFF;
constexpr std::uint32_t kSaturated32 = 0xFFFFFFFF;

// Central file header: 46 bytes, then name, extra field and comment.
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kCentralHeaderSize = 46;

// Local file header: 30 bytes, then name, extra field and the entry's data.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kLocalHeaderSize = 30;

// General purpose bit flag.
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;
constexpr std::uint16_t kUtf8NameFlag = 0x0800;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// Extra field holding the UTF-8 form of a name stored in another encoding:
// version (1 byte), CRC-32 of the stored name (4 bytes), then the UTF-8 name.
constexpr std::uint16_t kUnicodePathExtraId = 0x7075;
constexpr std::uint8_t kUnicodePathVersion = 1;

// ZIP64 extended information extra field: 8-byte values of the header fields that are
// saturated, and only of those, in this order: uncompressed size, compressed size,
// local header offset (central headers only), then a 4-byte disk number.
constexpr std::uint16_t kZip64ExtraId = 0x0001;

// Names are staged with their terminating NUL in a buffer of this many bytes.
constexpr std::uint32_t kNameBufferSize = 260;

struct LittleEndian16 {
  std::uint8_t bytes[2];
  std::uint16_t Get() const { return LoadLittleEndian16(bytes); }
};

struct LittleEndian32 {
  std::uint8_t bytes[4];
  std::uint32_t Get() const { return LoadLittleEndian32(bytes); }
};

struct LittleEndian64 {
  std::uint8_t bytes[8];
  std::uint64_t Get() const { return LoadLittleEndian64(bytes); }
};

// The records below are byte for byte as stored and made only of byte arrays, so they
// need no alignment: they are read in place through ByteReader::RecordAt, and the name
// index can point into the view.

struct END_RECORD {
  LittleEndian32 signature;
  LittleEndian16 diskNumber;
  LittleEndian16 directoryDisk;  // the disk on which the central directory starts
  LittleEndian16 entriesOnDisk;
  LittleEndian16 totalEntries;
  LittleEndian32 directorySize;
  LittleEndian32 directoryOffset;  // from the start of the archive data
  LittleEndian16 commentLength;
};
static_assert(sizeof(END_RECORD) == kEndRecordSize, "end record is 22 packed bytes");
static_assert(alignof(END_RECORD) == 1, "end record needs no alignment");

struct ZIP64_END_LOCATOR {
  LittleEndian32 signature;
  LittleEndian32 recordDisk;    // the disk on which the ZIP64 end record lies
  LittleEndian64 recordOffset;  // from the start of the archive data
  LittleEndian32 totalDisks;
};
static_assert(sizeof(ZIP64_END_LOCATOR) == kZip64LocatorSize, "ZIP64 locator is 20 packed bytes");
static_assert(alignof(ZIP64_END_LOCATOR) == 1, "ZIP64 locator needs no alignment");

struct ZIP64_END_RECORD {
  LittleEndian32 signature;
  LittleEndian64 recordSize;  // of the rest of the record, after this field
  LittleEndian16 versionMadeBy;
  LittleEndian16 versionNeeded;
  LittleEndian32 diskNumber;
  LittleEndian32 directoryDisk;
  LittleEndian64 entriesOnDisk;
  LittleEndian64 totalEntries;
  LittleEndian64 directorySize;
  LittleEndian64 directoryOffset;  // from the start of the archive data
};
static_assert(sizeof(ZIP64_END_RECORD) == kZip64EndRecordSize, "ZIP64 end record is 56 packed bytes");
static_assert(alignof(ZIP64_END_RECORD) == 1, "ZIP64 end record needs no alignment");

// The fixed part of a central file header.
struct INTERNAL_FILE_INFO {
  LittleEndian32 signature;
  LittleEndian16 versionMadeBy;
  LittleEndian16 versionNeeded;
  LittleEndian16 flags;
  LittleEndian16 compressionMethod;
  LittleEndian16 lastModificationTime;
  LittleEndian16 lastModificationDate;
  LittleEndian32 crc32;
  LittleEndian32 compressedSize;
  LittleEndian32 uncompressedSize;
  LittleEndian16 fileNameLength;
  LittleEndian16 extraFieldLength;
  LittleEndian16 fileCommentLength;
  LittleEndian16 diskNumberStart;
  LittleEndian16 internalAttributes;
  LittleEndian32 externalAttributes;
  LittleEndian32 localHeaderOffset;
};
static_assert(sizeof(INTERNAL_FILE_INFO) == kCentralHeaderSize, "central header is 46 packed bytes");
static_assert(alignof(INTERNAL_FILE_INFO) == 1, "central header needs no alignment");

// The fixed part of a local file header.
struct LOCAL_FILE_HEADER {
  LittleEndian32 signature;
  LittleEndian16 versionNeeded;
  LittleEndian16 flags;
  LittleEndian16 compressionMethod;
  LittleEndian16 lastModificationTime;
  LittleEndian16 lastModificationDate;
  LittleEndian32 crc32;
  LittleEndian32 compressedSize;
  LittleEndian32 uncompressedSize;
  LittleEndian16 fileNameLength;
  LittleEndian16 extraFieldLength;
};
static_assert(sizeof(LOCAL_FILE_HEADER) == kLocalHeaderSize, "local header is 30 packed bytes");
static_assert(alignof(LOCAL_FILE_HEADER) == 1, "local header needs no alignment");

// The one entry being read.
struct ENTRY_READ_STATE {
  // Method 8: the archive's decompressor, which inflates the whole entry in one call;
  // null once it has, and for stored entries. The archive owns it.
  libdeflate_decompressor* decompressor;
  // Where the data not yet read begins in the file; both methods read it in the view.
  std::uint32_t fetchOffset;
  std::uint32_t runningCrc;
  std::uint32_t expectedCrc;
  std::uint32_t compressedLeft;
  std::uint32_t uncompressedLeft;
  std::int32_t method;
};

// Frees the record.
struct ReleaseEntryReadState {
  void operator()(ENTRY_READ_STATE* entry) const;
};
using OpenEntry = std::unique_ptr<ENTRY_READ_STATE, ReleaseEntryReadState>;

// An entry's sizes and local header offset as they are, with the saturated fields of
// its header replaced by the values of its ZIP64 extra field.
struct ENTRY_SIZES {
  std::uint32_t compressedSize;
  std::uint32_t uncompressedSize;
  std::uint32_t localHeaderOffset;  // central headers only
};

struct ARCHIVE_STATE {
  std::uint16_t entriesOnDisk;  // as the end record has it: 0xFFFF when the ZIP64 record counts
  std::uint16_t commentLength;
  std::int32_t directoryReady;
  std::uint32_t directorySize;
  std::uint32_t directoryOffset;
  INTERNAL_FILE_INFO currentEntry;
  OpenEntry openEntry;
  // Bytes before the archive data (a program put in front of it); added to the
  // directory offset and to every local header offset.
  std::uint32_t prefix;
  // Central headers in the directory: the end record's count, or the ZIP64 end
  // record's when there is one.
  std::uint32_t entryCount;
  // The extra field of the current entry's central header, in the view; empty for a
  // current entry copied from elsewhere.
  ByteReader currentExtra;
  // Why the current entry was last refused; the exports report only null.
  ExtractCheck extractCheck;
};

// Results of the entry operations. The two failures of the inflate keep the values
// that zlib gives the same failures.
enum UNZIP_RESULT : std::int32_t {
  UNZIP_OK = 0,
  UNZIP_DATA_ERROR = -3,    // the deflate stream is damaged, or its input ends before the stream does
  UNZIP_BUF_ERROR = -5,     // the stream runs past the declared size, or the read would not take all of it
  UNZIP_BAD_STATE = -102,   // no archive state, directory not ready, or no entry open
  UNZIP_BAD_HEADER = -103,  // local header does not match or lies outside the file; bad method
  UNZIP_NO_MEMORY = -104,   // the read state or the decompressor could not be allocated
  UNZIP_CRC_ERROR = -105,   // every byte delivered, but the CRC-32 differs
};

// A name for a result code, for messages (in the texts library, not the DLL).
const char* DescribeUnzipResult(std::int32_t result);

}  // namespace zipgfx
