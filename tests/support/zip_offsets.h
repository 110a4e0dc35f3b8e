// Where the fields of the ZIP records lie, counted from each record's
// signature, for tests that patch one field of an archive the builder wrote.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zipgfx_test {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kDataDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndRecordSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

// Local file header: 30 bytes, then the name and the extra field.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kLocalFlags = 6, kLocalMethod = 8, kLocalCrc = 14, kLocalCompressed = 18, kLocalUncompressed = 22,
                      kLocalNameLength = 26, kLocalExtraLength = 28;
// Central file header: 46 bytes, then the name, the extra field and the comment.
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kCentralFlags = 8, kCentralMethod = 10, kCentralCrc = 16, kCentralCompressed = 20,
                      kCentralUncompressed = 24, kCentralNameLength = 28, kCentralExtraLength = 30,
                      kCentralCommentLength = 32, kCentralLocalOffset = 42;
// End of central directory record: 22 bytes, then the comment.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEndEntriesOnDisk = 8, kEndTotalEntries = 10, kEndDirectorySize = 12, kEndDirectoryOffset = 16,
                      kEndCommentLength = 20;
// ZIP64 end of central directory record: 56 bytes (without extensible data).
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::size_t kZip64RecordSize = 4, kZip64DiskNumber = 16, kZip64DirectoryDisk = 20, kZip64EntriesOnDisk = 24,
                      kZip64TotalEntries = 32, kZip64DirectorySize = 40, kZip64DirectoryOffset = 48;
// ZIP64 end of central directory locator: 20 bytes, just before the end record.
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64LocatorRecordDisk = 4, kZip64LocatorRecordOffset = 8, kZip64LocatorTotalDisks = 16;

}  // namespace zipgfx_test
