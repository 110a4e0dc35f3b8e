// The names and descriptions of the archive reader's reasons. Compiled into the texts
// library only: the DLL reports no reasons and carries none of this.
#include "archive/unzip_checks.h"
#include "archive/zip_records.h"

namespace zipgfx {

// Turns the archive reader's reasons and numeric results into fixed English text. The overload is
// picked by the enum's type, one for each stage: opening, indexing and extracting. Each switch
// pairs a short hyphenated name with a sentence for people, while the last function gives a result
// code's own identifier, or tells a byte count from an unknown code. Nothing here keeps state or
// depends on another call, so the functions can be used in any order.
CheckText TextOf(OpenCheck check) {
  switch (check) {
    case OpenCheck::kOk:
      return {"ok", "the archive opens"};
    case OpenCheck::kNoPath:
      return {"no-path", "no path was given"};
    case OpenCheck::kCannotOpenFile:
      return {"cannot-open-file",
              "the file cannot be opened for reading: it is missing, not readable, or held open for writing by "
              "another program"};
    case OpenCheck::kEmptyFile:
      return {"empty-file", "the file is empty"};
    // A 32-bit offset ends at 4,294,967,295, so a file of exactly 4,294,967,296 bytes is already
    // refused.
    case OpenCheck::kFileTooLarge:
      return {"file-too-large", "the file has 4 GiB or more, which the archive's 32-bit offsets cannot address"};
    case OpenCheck::kCannotMap:
      return {"cannot-map",
              "the file cannot be mapped into memory whole (a 32-bit process may lack the address space for it)"};
    case OpenCheck::kEndRecordAtStart:
      return {"end-record-at-start",
              "the only end of central directory record stands at the file's first byte, where none is looked "
              "for: an archive without entries, as some tools write it"};
    case OpenCheck::kNoEndRecord:
      return {"no-end-record", "no end of central directory record begins within the file's last 65,534 bytes"};
    case OpenCheck::kSeveralDisks:
      return {"several-disks", "the end record names a disk other than 0: only single-disk archives are read"};
    case OpenCheck::kEntryCountsDiffer:
      return {"entry-counts-differ",
              "the end record's count of entries on this disk differs from its total, as in a multi-disk archive"};
    case OpenCheck::kZip64SeveralDisks:
      return {"zip64-several-disks",
              "the ZIP64 end locator or end record names another disk, or several: only single-disk archives are "
              "read"};
    case OpenCheck::kZip64RecordMissing:
      return {"zip64-record-missing",
              "a ZIP64 end locator stands before the end record, but no ZIP64 end record lies just before it or "
              "where it points"};
    case OpenCheck::kZip64CountsDiffer:
      return {"zip64-counts-differ", "the ZIP64 end record's count of entries on this disk differs from its total"};
    case OpenCheck::kZip64ValuesTooLarge:
      return {"zip64-values-too-large", "the ZIP64 end record gives a count, size or offset of 4 GiB or more"};
    // The 46 bytes are a central header's fixed part, before name, extra field and comment. A
    // directory of 460 bytes therefore holds 10 entries at most, and a count of 11 cannot be true.
    case OpenCheck::kZip64TooManyEntries:
      return {"zip64-too-many-entries",
              "the ZIP64 end record counts more entries than its directory's size can hold (46 bytes each at "
              "least)"};
    case OpenCheck::kZip64RecordMisplaced:
      return {"zip64-record-misplaced",
              "the ZIP64 end locator does not point where the ZIP64 end record says the directory ends"};
    // With an offset of 1,000 and a size of 500, the directory would end at 1,500; a following
    // record at 1,400 contradicts that.
    case OpenCheck::kDirectoryPastEndRecord:
      return {"directory-past-end-record",
              "the central directory's offset and size would make it end after the record that follows it"};
  }
  // The enum's underlying type is one byte, so a cast can produce a value without an enumerator.
  // Such a value matches no case and lands here; without this return the function would run off
  // its end, which is undefined behaviour.
  return {"unknown", "unknown"};
}

CheckText TextOf(IndexCheck check) {
  switch (check) {
    case IndexCheck::kIndexed:
      return {"indexed", "indexed by its name"};
    // The next header is found by adding 46 and the three lengths to this one's offset, so a
    // header that is cut off ends the walk instead of being skipped.
    case IndexCheck::kHeaderPastEnd:
      return {"header-past-end",
              "the central header, its name, extra field or comment reach past the end of the file: the walk of "
              "the directory ends here, and no later header is read"};
    case IndexCheck::kBadSignature:
      return {"bad-signature", "no central header signature where the directory's walk expects a header"};
    case IndexCheck::kEmptyName:
      return {"empty-name", "the name is empty, so no request can find it"};
    // The limit counts stored bytes, not decoded characters: 259 bytes pass, 260 do not.
    case IndexCheck::kNameTooLong:
      return {"name-too-long", "the name has 260 bytes or more: names of 1 to 259 bytes are read"};
    case IndexCheck::kNameNotDecoded:
      return {"name-not-decoded", "the name decodes to no characters (it begins with a NUL byte)"};
  }
  return {"unknown", "unknown"};
}

CheckText TextOf(ExtractCheck check) {
  switch (check) {
    case ExtractCheck::kOk:
      return {"ok", "handed out"};
    case ExtractCheck::kNotOpen:
      return {"not-open", "the archive is not open"};
    // FindEntry sets this before it searches, so an archive without entries gives it too.
    // StartExtraction replaces it once a header is found.
    case ExtractCheck::kNotFound:
      return {"not-found", "no entry has that name (letter case aside; the path must be spelled as stored)"};
    case ExtractCheck::kCentralZip64Values:
      return {"central-zip64-values",
              "a size or offset of the central header is 0xFFFFFFFF without its value in a ZIP64 extra field, or "
              "with one of 4 GiB or more"};
    // Also given when the offset plus the archive's prefix overflows 32 bits: 0xFFFFFFF0 + 0x20
    // would be 0x100000010.
    case ExtractCheck::kLocalHeaderOutsideFile:
      return {"local-header-outside-file", "the local header's offset lies outside the file"};
    case ExtractCheck::kLocalSignature:
      return {"local-signature", "no local header signature where the central header says the entry begins"};
    case ExtractCheck::kMethodsDiffer:
      return {"methods-differ", "the local header gives another compression method than the central header"};
    // The two headers' methods are compared first, so this is reached only when both give the same
    // unsupported method. Method 12 in both ends here; 12 against 8 gives methods-differ.
    case ExtractCheck::kUnsupportedMethod:
      return {"unsupported-method",
              "the compression method is neither 0 (stored) nor 8 (deflated): store or deflate the entry instead "
              "(bzip2, LZMA, deflate64 and AES are not read)"};
    // CheckLocalHeader makes this check and the next three only when the local header's data
    // descriptor flag is clear.
    case ExtractCheck::kLocalCrcDiffers:
      return {"local-crc-differs",
              "the local header's CRC-32 differs from the central header's (and no data descriptor is flagged)"};
    case ExtractCheck::kLocalZip64Values:
      return {"local-zip64-values",
              "a size of the local header is 0xFFFFFFFF without its value in a ZIP64 extra field, or with one of "
              "4 GiB or more"};
    case ExtractCheck::kLocalCompressedSizeDiffers:
      return {"local-compressed-size-differs",
              "the local header's compressed size differs from the central header's (and no data descriptor is "
              "flagged)"};
    case ExtractCheck::kLocalUncompressedSizeDiffers:
      return {"local-uncompressed-size-differs",
              "the local header's uncompressed size differs from the central header's (and no data descriptor "
              "is flagged)"};
    case ExtractCheck::kLocalNameLengthDiffers:
      return {"local-name-length-differs", "the local header's name length differs from the central header's"};
    case ExtractCheck::kEncrypted:
      return {"encrypted",
              "the entry is encrypted (flag bit 0): the library reads no encrypted entries; add it without a "
              "password"};
    case ExtractCheck::kLocalNamePastEnd:
      return {"local-name-past-end", "the local header's name or extra field reaches past the end of the file"};
    // ReadRefusal also falls back to this for a negative read result that is neither
    // UNZIP_DATA_ERROR nor UNZIP_BUF_ERROR.
    case ExtractCheck::kDataPastEnd:
      return {"data-past-end", "the entry's compressed data would reach past the end of the file"};
    case ExtractCheck::kNoMemory:
      return {"no-memory", "memory for the read state, the decompressor or the entry's buffer ran out"};
    case ExtractCheck::kTooLarge:
      return {"too-large", "the uncompressed size is above 2,147,483,647 bytes"};
    // Only too little data is refused: 100 stored bytes cannot fill a declared 120, but 120 stored
    // bytes with a declared 100 deliver the first 100.
    case ExtractCheck::kStoredDataShort:
      return {"stored-data-short", "the stored entry's data is shorter than its uncompressed size"};
    // Found before any buffer is allocated. CanDeliver grants one compressed byte extra: 10 bytes
    // allow 11 * 1,032 = 11,352, and 11,353 is refused.
    case ExtractCheck::kBeyondDeflateRatio:
      return {"beyond-deflate-ratio",
              "the uncompressed size is more than deflate can expand the compressed size to (1,032 times)"};
    case ExtractCheck::kStreamDamaged:
      return {"stream-damaged", "the deflate stream is damaged, or cut off before its end by the compressed size"};
    case ExtractCheck::kStreamTooLong:
      return {"stream-too-long", "the deflate stream holds more bytes than the uncompressed size"};
    // The inflate itself succeeded here; only the count gives it away, such as 900 bytes produced
    // where 1,000 were declared.
    case ExtractCheck::kStreamEndsEarly:
      return {"stream-ends-early", "the deflate stream ends before the uncompressed size is reached"};
    // ReadRefusal infers this from a full count, since CloseCurrentEntry compares the CRC-32 only
    // when no bytes are missing.
    case ExtractCheck::kCrcMismatch:
      return {"crc-mismatch", "every byte was delivered, but their CRC-32 differs from the central header's"};
  }
  return {"unknown", "unknown"};
}

// ReadCurrentEntry returns counts and codes in the same integer, so both are accepted. The named
// codes are matched first, and a count equal to one of them gets that code's name.
const char* DescribeUnzipResult(std::int32_t result) {
  switch (result) {
    case UNZIP_OK:
      return "UNZIP_OK";
    case UNZIP_DATA_ERROR:
      return "UNZIP_DATA_ERROR";
    case UNZIP_BUF_ERROR:
      return "UNZIP_BUF_ERROR";
    case UNZIP_BAD_STATE:
      return "UNZIP_BAD_STATE";
    case UNZIP_BAD_HEADER:
      return "UNZIP_BAD_HEADER";
    case UNZIP_NO_MEMORY:
      return "UNZIP_NO_MEMORY";
    case UNZIP_CRC_ERROR:
      return "UNZIP_CRC_ERROR";
    default:
      // A read that delivered 512 bytes is described as a byte count; a negative value without a
      // case above is an unknown code.
      return result >= 0 ? "byte count" : "unknown code";
  }
}

}  // namespace zipgfx
