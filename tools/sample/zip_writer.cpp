/*
 * Builds a ZIP archive in memory in one pass over the entries. Each entry's local header, name and
 * payload go straight into the archive, while its central record collects in a second buffer. That
 * buffer is appended after the last entry, and the end record then gives its size and offset.
 * Numbers are written low byte first.
 */
#include "sample/zip_writer.h"

#include <zlib.h>

namespace zipgfx::sample {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
constexpr std::uint16_t kVersionNeeded = 20;  // deflate
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kUtf8NameFlag = 0x0800;
// 2026-01-01 12:00:00 in MS-DOS form.
constexpr std::uint16_t kDosTime = 12 << 11;
// Seven bits of years since 1980, four of month, five of day: 46 << 9 | 1 << 5 | 1 is 0x5C21.
constexpr std::uint16_t kDosDate = (2026 - 1980) << 9 | 1 << 5 | 1;

void Append16(Bytes* bytes, std::uint32_t value) {
  bytes->push_back(static_cast<std::uint8_t>(value));
  bytes->push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so 0x04034B50 comes out as the bytes 50 4B 03 04.
void Append32(Bytes* bytes, std::uint32_t value) {
  Append16(bytes, value & 0xFFFF);
  Append16(bytes, value >> 16);
}

bool DeflateRaw(const Bytes& data, Bytes* out) {
  z_stream stream{};
  // Negative window bits make zlib write a bare deflate stream without its own header and
  // checksum, which is the form a ZIP entry holds.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete.
  // The buffer is cut to the real length afterwards.
  out->resize(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out->data();
  stream.avail_out = static_cast<uInt>(out->size());
  const int result = deflate(&stream, Z_FINISH);
  out->resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

// The fields that the local and the central header share, from "version needed"
// through the name and extra lengths.
void AppendCommonFields(Bytes* bytes, std::uint16_t method, std::uint32_t crc, std::uint32_t compressedSize,
                        std::uint32_t size, std::size_t nameLength) {
  // The order is fixed by the ZIP format. Both headers must carry equal values, which is why they
  // share this function.
  Append16(bytes, kVersionNeeded);
  Append16(bytes, kUtf8NameFlag);
  Append16(bytes, method);
  Append16(bytes, kDosTime);
  Append16(bytes, kDosDate);
  Append32(bytes, crc);
  Append32(bytes, compressedSize);
  Append32(bytes, size);
  Append16(bytes, static_cast<std::uint32_t>(nameLength));
  Append16(bytes, 0);  // extra field length
}

}  // namespace

// No entries still give a valid archive of just the 22-byte end record, so an empty result means
// failure. Sizes and offsets must fit 32 bits, the entry count and name lengths 16.
Bytes MakeZipArchive(const std::vector<SampleEntry>& entries) {
  Bytes archive;
  Bytes directory;
  for (const SampleEntry& entry : entries) {
    Bytes deflated;
    if (entry.deflate && !DeflateRaw(entry.data, &deflated)) return {};
    // Refers to one of the two buffers without copying, so deflated must live until the payload is
    // inserted.
    const Bytes& payload = entry.deflate ? deflated : entry.data;
    const std::uint16_t method = entry.deflate ? kMethodDeflated : kMethodStored;
    // The checksum covers the original data, not the compressed payload.
    const auto crc = static_cast<std::uint32_t>(crc32(0, entry.data.data(), static_cast<uInt>(entry.data.size())));
    // Taken before the header is appended, so it points at the signature.
    const auto localOffset = static_cast<std::uint32_t>(archive.size());
    const auto compressedSize = static_cast<std::uint32_t>(payload.size());
    const auto size = static_cast<std::uint32_t>(entry.data.size());

    Append32(&archive, kLocalHeaderSignature);
    AppendCommonFields(&archive, method, crc, compressedSize, size, entry.name.size());
    archive.insert(archive.end(), entry.name.begin(), entry.name.end());
    archive.insert(archive.end(), payload.begin(), payload.end());

    Append32(&directory, kCentralHeaderSignature);
    Append16(&directory, kVersionNeeded);  // version made by: MS-DOS, 2.0
    AppendCommonFields(&directory, method, crc, compressedSize, size, entry.name.size());
    Append16(&directory, 0);  // comment length
    Append16(&directory, 0);  // disk number start
    Append16(&directory, 0);  // internal attributes
    Append32(&directory, 0);  // external attributes
    Append32(&directory, localOffset);
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
  }
  // Must be read before the directory is appended, for it is the offset where the directory
  // starts.
  const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
  archive.insert(archive.end(), directory.begin(), directory.end());
  Append32(&archive, kEndRecordSignature);
  Append16(&archive, 0);  // this disk
  Append16(&archive, 0);  // disk with the central directory
  // Entries on this disk, then entries in total; equal in a single-disk archive.
  Append16(&archive, static_cast<std::uint32_t>(entries.size()));
  Append16(&archive, static_cast<std::uint32_t>(entries.size()));
  Append32(&archive, static_cast<std::uint32_t>(directory.size()));
  Append32(&archive, directoryOffset);
  Append16(&archive, 0);  // comment length
  return archive;
}

}  // namespace zipgfx::sample
