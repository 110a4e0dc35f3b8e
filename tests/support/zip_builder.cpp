/*
 * Assembles a ZIP archive in memory from entry descriptions. The setters and Add only collect
 * state; Build then writes the prefix, each local header with its data, the central directory, the
 * optional ZIP64 end record with its locator, and the end record. What it works out for an entry's
 * local header is kept and used again for the central one, so the two agree unless the entry asks
 * otherwise. The other functions make contents, checksums and extra fields for entries.
 */
#include "support/zip_builder.h"

#include <zlib.h>

#include <stdexcept>

#include "support/zip_offsets.h"

namespace zipgfx_test {

Bytes DeflateRaw(const Bytes& data, int level) {
  z_stream stream{};
  // Negative window bits select raw deflate, the form that ZIP method 8 stores.
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // deflateBound gives the worst case, so the single Z_FINISH call below has room to end the
  // stream.
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  // total_out is read before deflateEnd, and the throw waits until after it so that zlib's memory
  // is freed on failure too.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

std::uint32_t Crc32Of(const Bytes& data) {
  return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

Bytes UnicodePathField(const std::string& storedName, const std::string& utf8Name, std::uint32_t crcDelta) {
  // The id 0x7075 in little-endian order, two bytes of size, the version 1 and four bytes of
  // CRC-32; the last two are filled in below.
  Bytes field = {0x75, 0x70, 0, 0, 1, 0, 0, 0, 0};
  // The size leaves out the id and itself: version and CRC take 5 bytes, so a 3-byte name gives 8
  // and a field of 12 bytes.
  Patch16(&field, 2, static_cast<std::uint16_t>(5 + utf8Name.size()));
  const Bytes stored(storedName.begin(), storedName.end());
  // The CRC covers the stored name, not the UTF-8 one, so that a reader can tell whether the
  // header's name was changed since.
  Patch32(&field, 5, Crc32Of(stored) + crcDelta);
  field.insert(field.end(), utf8Name.begin(), utf8Name.end());
  return field;
}

// Strings words together by a linear congruential generator, so the same size and seed give the
// same bytes. The last word is cut to reach size exactly.
Bytes MakeText(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"the ",    "archive ", "holds ", "bitmaps ", "and ",      "gradient ",
                                       "rows; ",  "each ",    "entry ", "is ",      "checked\n", "0x4B50 ",
                                       "colour ", "pixel ",   "width ", "height "};
  Bytes out;
  out.reserve(size);
  std::uint32_t state = seed * 2654435761u + 1;
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    const char* word = kWords[(state >> 16) % 16];
    for (const char* c = word; *c != '\0' && out.size() < size; ++c) out.push_back(static_cast<std::uint8_t>(*c));
    // About one word in seven is followed by a stray letter, which breaks up the repeats.
    if ((state >> 8) % 7 == 0 && out.size() < size) out.push_back(static_cast<std::uint8_t>('a' + (state >> 24) % 26));
  }
  return out;
}

Bytes MakeNoise(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
  // The added constant keeps seed 0 away from state 0, which the xorshift steps below would never
  // leave.
  std::uint32_t state = seed * 747796405u + 2891336453u;
  for (auto& byte : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state);
  }
  return out;
}

ZipBuilder& ZipBuilder::Add(ZipEntrySpec entry) {
  entries_.push_back(std::move(entry));
  return *this;
}

ZipEntrySpec Entry(std::string name, Bytes data, std::uint16_t method) {
  ZipEntrySpec entry;
  entry.name = std::move(name);
  entry.data = std::move(data);
  entry.method = method;
  return entry;
}

ZipBuilder& ZipBuilder::Add(const std::string& name, const Bytes& data, std::uint16_t method) {
  return Add(Entry(name, data, method));
}

ZipBuilder& ZipBuilder::SetComment(std::string comment) {
  comment_ = std::move(comment);
  return *this;
}

ZipBuilder& ZipBuilder::SetPrefix(Bytes prefix, bool adjust) {
  prefix_ = std::move(prefix);
  adjustOffsets_ = adjust;
  return *this;
}

ZipBuilder& ZipBuilder::SetZip64End(Zip64EndSpec end) {
  zip64End_ = end;
  return *this;
}

namespace {

constexpr std::uint32_t kSaturated = 0xFFFFFFFF;

// A ZIP64 extra field with the values of the fields in mask, in the format's order.
Bytes Zip64Field(std::uint8_t mask, std::uint64_t uncompressed, std::uint64_t compressed, std::uint64_t localOffset) {
  // Only masked fields are present, with nothing to mark which: a reader infers them from the
  // saturated header fields, so mask and header must match. All four take 8 + 8 + 8 + 4 = 28
  // bytes.
  Bytes data;
  if (mask & kZip64Uncompressed) Append64(&data, uncompressed);
  if (mask & kZip64Compressed) Append64(&data, compressed);
  if (mask & kZip64LocalOffset) Append64(&data, localOffset);
  if (mask & kZip64Disk) Append32(&data, 0);
  Bytes field;
  Append16(&field, kZip64ExtraId);
  Append16(&field, static_cast<std::uint32_t>(data.size()));
  AppendBytes(&field, data);
  return field;
}

}  // namespace

// Changes nothing in the builder, so it can be called again, also after more entries are added.
Bytes ZipBuilder::Build(ZipLayout* layout) const {
  ZipLayout positions;
  Bytes out = prefix_;
  // Subtracted from each stored offset. After a prefix of 100 bytes the first local header is
  // stored as 0 without adjust (base 100) and as 100 with it (base 0). The positions in layout are
  // not reduced: they index the returned bytes.
  const std::uint32_t base = adjustOffsets_ ? 0 : static_cast<std::uint32_t>(prefix_.size());
  struct Written {
    std::uint32_t crc, compressedSize, uncompressedSize, localOffset;
    std::uint16_t flags;
  };
  std::vector<Written> written;
  for (const ZipEntrySpec& entry : entries_) {
    // A given payload wins over the method and is written untouched. The CRC-32 and uncompressed
    // size below still come from data, so a crafted payload can disagree with them.
    Bytes payload = entry.payload ? *entry.payload : entry.method == 8 ? DeflateRaw(entry.data) : entry.data;
    Written w{Crc32Of(entry.data), static_cast<std::uint32_t>(payload.size()),
              static_cast<std::uint32_t>(entry.data.size()), static_cast<std::uint32_t>(out.size()) - base,
              static_cast<std::uint16_t>(entry.flags | (entry.dataDescriptor ? 0x0008 : 0))};
    // Only the local header gets these zeros; w keeps the true sizes for the descriptor and the
    // central header.
    const std::uint32_t localCompressed = entry.dataDescriptor ? 0 : w.compressedSize;
    const std::uint32_t localUncompressed = entry.dataDescriptor ? 0 : w.uncompressedSize;
    Bytes extra = entry.localExtra;
    if (entry.localZip64 != 0) {
      // A local header has no offset or disk field, so those bits are masked out.
      const Bytes zip64 =
          Zip64Field(entry.localZip64 & (kZip64Uncompressed | kZip64Compressed), localUncompressed, localCompressed, 0);
      // Put first, so that the field begins right after the name, where the position recorded
      // below expects it.
      extra.insert(extra.begin(), zip64.begin(), zip64.end());
    }
    positions.localHeaderOffsets.push_back(static_cast<std::uint32_t>(out.size()));
    // For a first entry "a.txt" without prefix: 0 + 30 + 5 = 35.
    positions.localZip64Offsets.push_back(
        entry.localZip64 != 0 ? static_cast<std::uint32_t>(out.size() + kLocalHeaderSize + entry.name.size()) : 0);
    Append32(&out, kLocalHeaderSignature);
    Append16(&out, entry.versionNeeded);
    Append16(&out, w.flags);
    Append16(&out, entry.method);
    Append16(&out, entry.modifiedTime);
    Append16(&out, entry.modifiedDate);
    Append32(&out, entry.dataDescriptor ? 0 : w.crc);
    Append32(&out, entry.localZip64 & kZip64Compressed ? kSaturated : localCompressed);
    Append32(&out, entry.localZip64 & kZip64Uncompressed ? kSaturated : localUncompressed);
    Append16(&out, static_cast<std::uint32_t>(entry.name.size()));
    Append16(&out, static_cast<std::uint32_t>(extra.size()));
    AppendText(&out, entry.name);
    AppendBytes(&out, extra);
    AppendBytes(&out, payload);
    if (entry.dataDescriptor) {
      Append32(&out, kDataDescriptorSignature);
      Append32(&out, w.crc);
      // Here the compressed size comes first, the reverse of the order in the ZIP64 extra field.
      if (entry.localZip64 != 0) {
        Append64(&out, w.compressedSize);
        Append64(&out, w.uncompressedSize);
      } else {
        Append32(&out, w.compressedSize);
        Append32(&out, w.uncompressedSize);
      }
    }
    written.push_back(w);
  }
  positions.centralDirectoryOffset = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const ZipEntrySpec& entry = entries_[i];
    const Written& w = written[i];
    const std::uint8_t zip64 = entry.centralZip64;
    Bytes extra = entry.centralExtra;
    if (zip64 != 0) {
      // Uses the true sizes even for an entry with a data descriptor, whose local field holds
      // zeros.
      const Bytes field = Zip64Field(zip64, w.uncompressedSize, w.compressedSize, w.localOffset);
      extra.insert(extra.begin(), field.begin(), field.end());
    }
    positions.centralHeaderOffsets.push_back(static_cast<std::uint32_t>(out.size()));
    positions.centralZip64Offsets.push_back(
        zip64 != 0 ? static_cast<std::uint32_t>(out.size() + kCentralHeaderSize + entry.name.size()) : 0);
    Append32(&out, kCentralHeaderSignature);
    Append16(&out, entry.versionMadeBy);
    Append16(&out, entry.versionNeeded);
    Append16(&out, w.flags);
    Append16(&out, entry.method);
    Append16(&out, entry.modifiedTime);
    Append16(&out, entry.modifiedDate);
    Append32(&out, w.crc);
    Append32(&out, zip64 & kZip64Compressed ? kSaturated : w.compressedSize);
    Append32(&out, zip64 & kZip64Uncompressed ? kSaturated : w.uncompressedSize);
    Append16(&out, static_cast<std::uint32_t>(entry.name.size()));
    Append16(&out, static_cast<std::uint32_t>(extra.size()));
    Append16(&out, static_cast<std::uint32_t>(entry.comment.size()));
    Append16(&out, zip64 & kZip64Disk ? 0xFFFF : 0);  // disk number start
    Append16(&out, 0);                                // internal attributes
    Append32(&out, entry.externalAttributes);
    Append32(&out, zip64 & kZip64LocalOffset ? kSaturated : w.localOffset);
    AppendText(&out, entry.name);
    AppendBytes(&out, extra);
    AppendText(&out, entry.comment);
  }
  const auto count = static_cast<std::uint32_t>(entries_.size());
  // Taken before any end record is written, so it covers the central headers alone.
  const std::uint32_t directorySize = static_cast<std::uint32_t>(out.size()) - positions.centralDirectoryOffset;
  const std::uint32_t directoryOffset = positions.centralDirectoryOffset - base;
  if (zip64End_) {
    positions.zip64EndRecordOffset = static_cast<std::uint32_t>(out.size());
    Append32(&out, kZip64EndRecordSignature);
    // The record's size leaves out its signature (4) and this field (8): 56 - 12 = 44.
    Append64(&out, kZip64EndRecordSize - 12);
    Append16(&out, 45);  // version made by and needed: 4.5, the first with ZIP64
    Append16(&out, 45);
    Append32(&out, 0);  // number of this disk
    Append32(&out, 0);  // disk on which the directory starts
    Append64(&out, count);
    Append64(&out, count);
    Append64(&out, directorySize);
    Append64(&out, directoryOffset);
    positions.zip64LocatorOffset = static_cast<std::uint32_t>(out.size());
    Append32(&out, kZip64LocatorSignature);
    Append32(&out, 0);  // disk of the ZIP64 end record
    // Relative to base like the other stored offsets, while the layout keeps the position in out.
    Append64(&out, positions.zip64EndRecordOffset - base);
    Append32(&out, 1);  // total number of disks
  }
  // Without a ZIP64 end record nothing is saturated and the end record carries the values itself.
  const Zip64EndSpec saturate = zip64End_.value_or(Zip64EndSpec{false, false, false, false});
  positions.endRecordOffset = static_cast<std::uint32_t>(out.size());
  Append32(&out, kEndRecordSignature);
  Append16(&out, saturate.saturateDisks ? 0xFFFF : 0);
  Append16(&out, saturate.saturateDisks ? 0xFFFF : 0);
  // Append16 keeps the low 16 bits, so 65,537 entries are written as 1 unless saturated.
  Append16(&out, saturate.saturateCounts ? 0xFFFF : count);
  Append16(&out, saturate.saturateCounts ? 0xFFFF : count);
  Append32(&out, saturate.saturateSize ? kSaturated : directorySize);
  Append32(&out, saturate.saturateOffset ? kSaturated : directoryOffset);
  Append16(&out, static_cast<std::uint32_t>(comment_.size()));
  AppendText(&out, comment_);
  if (layout != nullptr) *layout = positions;
  return out;
}

}  // namespace zipgfx_test
