// Why the archive reader refuses what it refuses, one enum per stage: opening an
// archive, indexing its central directory, extracting an entry. The exports never
// report them (their results stay null, and no error code is set); the archive object
// keeps the last of each stage, for the tests and the check command.
#pragma once

#include <cstdint>

#include "base/check_text.h"

namespace zipgfx {

// Why Open gave 0; kOk after it succeeded.
enum class OpenCheck : std::uint8_t {
  kOk,
  kNoPath,                  // the path is null
  kCannotOpenFile,          // missing, no access, held open for writing elsewhere, or its size unreadable
  kEmptyFile,               // 0 bytes
  kFileTooLarge,            // 4 GiB or more, which 32-bit offsets cannot address
  kCannotMap,               // no mapping or view (a 32-bit process may lack the address space)
  kEndRecordAtStart,        // the only end record stands at offset 0, where none is looked for
  kNoEndRecord,             // none begins within the last 65,534 bytes
  kSeveralDisks,            // the end record names a disk other than 0
  kEntryCountsDiffer,       // the end record's count of this disk differs from its total
  kZip64SeveralDisks,       // the ZIP64 locator or end record names another disk, or several
  kZip64RecordMissing,      // a ZIP64 locator, but no ZIP64 end record where it points or before it
  kZip64CountsDiffer,       // the ZIP64 end record's two entry counts differ
  kZip64ValuesTooLarge,     // a ZIP64 count, size or offset of 4 GiB or more
  kZip64TooManyEntries,     // more entries than the directory's size holds (46 bytes each at least)
  kZip64RecordMisplaced,    // the locator does not place the record where the directory ends
  kDirectoryPastEndRecord,  // the central directory would end after the record that follows it
};

// What the walk of the central directory made of one header.
enum class IndexCheck : std::uint8_t {
  kIndexed,
  kHeaderPastEnd,   // the header, its name, extra field or comment pass the file's end: the walk ends
  kBadSignature,    // no central header signature
  kEmptyName,       // a name length of 0
  kNameTooLong,     // a name of 260 bytes or more
  kNameNotDecoded,  // the name decodes to no characters (it begins with a NUL byte)
};

// Why the last extraction gave null; kOk after it succeeded. The local header's checks
// come in the order they are made.
enum class ExtractCheck : std::uint8_t {
  kOk,
  kNotOpen,                       // the archive is not open
  kNotFound,                      // no entry of that name
  kCentralZip64Values,            // a saturated central size or offset without its ZIP64 value below 4 GiB
  kLocalHeaderOutsideFile,        // the local header does not lie in the file
  kLocalSignature,                // no local header signature where the central header points
  kMethodsDiffer,                 // the local and central methods differ
  kUnsupportedMethod,             // a method other than 0 (stored) and 8 (deflated)
  kLocalCrcDiffers,               // without a data descriptor: the local CRC-32 differs
  kLocalZip64Values,              // a saturated local size without its ZIP64 value below 4 GiB
  kLocalCompressedSizeDiffers,    // without a data descriptor: the local compressed size differs
  kLocalUncompressedSizeDiffers,  // without a data descriptor: the local uncompressed size differs
  kLocalNameLengthDiffers,        // the local name length differs
  kEncrypted,                     // flag bit 0 in either header
  kLocalNamePastEnd,              // the local name or extra field passes the end of the file
  kDataPastEnd,                   // the entry's data would pass the end of the file
  kNoMemory,                      // the read state, the decompressor or the buffer cannot be allocated
  kTooLarge,                      // an uncompressed size above 2,147,483,647 bytes
  kStoredDataShort,               // stored data shorter than the uncompressed size
  kBeyondDeflateRatio,            // more than deflate can expand the compressed size to
  kStreamDamaged,                 // the deflate stream is damaged, or cut off by the compressed size
  kStreamTooLong,                 // the deflate stream holds more than the uncompressed size
  kStreamEndsEarly,               // the deflate stream ends before the uncompressed size
  kCrcMismatch,                   // every byte delivered, but the CRC-32 differs
};

// The name and description of each reason; "unknown" for a value outside its enum.
// In the texts library, not the DLL.
CheckText TextOf(OpenCheck check);
CheckText TextOf(IndexCheck check);
CheckText TextOf(ExtractCheck check);

}  // namespace zipgfx
