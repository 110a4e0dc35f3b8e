// Where the fields of the three ZIP records lie, counted from each record's
// signature, for tests that patch one field of an archive the builder wrote.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zipgfx_test {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kDataDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndRecordSignature = 0x06054b50;

// Local file header: 30 bytes, then the name and the extra field.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kLocalFlags = 6, kLocalMethod = 8, kLocalCrc = 14, kLocalCompressed = 18,
                      kLocalUncompressed = 22, kLocalNameLength = 26, kLocalExtraLength = 28;
// Central file header: 46 bytes, then the name, the extra field and the comment.
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kCentralFlags = 8, kCentralMethod = 10, kCentralCrc = 16, kCentralCompressed = 20,
                      kCentralUncompressed = 24, kCentralNameLength = 28, kCentralExtraLength = 30,
                      kCentralCommentLength = 32, kCentralLocalOffset = 42;
// End of central directory record: 22 bytes, then the comment.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEndEntriesOnDisk = 8, kEndTotalEntries = 10, kEndDirectorySize = 12,
                      kEndDirectoryOffset = 16, kEndCommentLength = 20;

}  // namespace zipgfx_test
