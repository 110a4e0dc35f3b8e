#include "support/zip_builder.h"

#include <zlib.h>

#include <stdexcept>

#include "support/zip_offsets.h"

namespace zipgfx_test {

Bytes DeflateRaw(const Bytes& data, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

std::uint32_t Crc32Of(const Bytes& data) {
  return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

Bytes UnicodePathField(const std::string& storedName, const std::string& utf8Name, std::uint32_t crcDelta) {
  Bytes field = {0x75, 0x70, 0, 0, 1, 0, 0, 0, 0};
  Patch16(&field, 2, static_cast<std::uint16_t>(5 + utf8Name.size()));
  const Bytes stored(storedName.begin(), storedName.end());
  Patch32(&field, 5, Crc32Of(stored) + crcDelta);
  field.insert(field.end(), utf8Name.begin(), utf8Name.end());
  return field;
}

Bytes MakeText(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"the ", "archive ", "holds ", "bitmaps ", "and ", "gradient ",
                                       "rows; ", "each ", "entry ", "is ", "checked\n", "0x4B50 ",
                                       "colour ", "pixel ", "width ", "height "};
  Bytes out;
  out.reserve(size);
  std::uint32_t state = seed * 2654435761u + 1;
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    const char* word = kWords[(state >> 16) % 16];
    for (const char* c = word; *c != '\0' && out.size() < size; ++c) out.push_back(static_cast<std::uint8_t>(*c));
    if ((state >> 8) % 7 == 0 && out.size() < size) out.push_back(static_cast<std::uint8_t>('a' + (state >> 24) % 26));
  }
  return out;
}

Bytes MakeNoise(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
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

Bytes ZipBuilder::Build(ZipLayout* layout) const {
  ZipLayout positions;
  Bytes out = prefix_;
  const std::uint32_t base = adjustOffsets_ ? 0 : static_cast<std::uint32_t>(prefix_.size());
  struct Written {
    std::uint32_t crc, compressedSize, uncompressedSize, localOffset;
    std::uint16_t flags;
  };
  std::vector<Written> written;
  for (const ZipEntrySpec& entry : entries_) {
    Bytes payload = entry.payload ? *entry.payload
                    : entry.method == 8 ? DeflateRaw(entry.data)
                                        : entry.data;
    Written w{Crc32Of(entry.data), static_cast<std::uint32_t>(payload.size()),
              static_cast<std::uint32_t>(entry.data.size()), static_cast<std::uint32_t>(out.size()) - base,
              static_cast<std::uint16_t>(entry.flags | (entry.dataDescriptor ? 0x0008 : 0))};
    positions.localHeaderOffsets.push_back(static_cast<std::uint32_t>(out.size()));
    Append32(&out, kLocalHeaderSignature);
    Append16(&out, entry.versionNeeded);
    Append16(&out, w.flags);
    Append16(&out, entry.method);
    Append16(&out, entry.modifiedTime);
    Append16(&out, entry.modifiedDate);
    Append32(&out, entry.dataDescriptor ? 0 : w.crc);
    Append32(&out, entry.dataDescriptor ? 0 : w.compressedSize);
    Append32(&out, entry.dataDescriptor ? 0 : w.uncompressedSize);
    Append16(&out, static_cast<std::uint32_t>(entry.name.size()));
    Append16(&out, static_cast<std::uint32_t>(entry.localExtra.size()));
    AppendText(&out, entry.name);
    AppendBytes(&out, entry.localExtra);
    AppendBytes(&out, payload);
    if (entry.dataDescriptor) {
      Append32(&out, kDataDescriptorSignature);
      Append32(&out, w.crc);
      Append32(&out, w.compressedSize);
      Append32(&out, w.uncompressedSize);
    }
    written.push_back(w);
  }
  positions.centralDirectoryOffset = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const ZipEntrySpec& entry = entries_[i];
    const Written& w = written[i];
    positions.centralHeaderOffsets.push_back(static_cast<std::uint32_t>(out.size()));
    Append32(&out, kCentralHeaderSignature);
    Append16(&out, entry.versionMadeBy);
    Append16(&out, entry.versionNeeded);
    Append16(&out, w.flags);
    Append16(&out, entry.method);
    Append16(&out, entry.modifiedTime);
    Append16(&out, entry.modifiedDate);
    Append32(&out, w.crc);
    Append32(&out, w.compressedSize);
    Append32(&out, w.uncompressedSize);
    Append16(&out, static_cast<std::uint32_t>(entry.name.size()));
    Append16(&out, static_cast<std::uint32_t>(entry.centralExtra.size()));
    Append16(&out, static_cast<std::uint32_t>(entry.comment.size()));
    Append16(&out, 0);  // disk number start
    Append16(&out, 0);  // internal attributes
    Append32(&out, entry.externalAttributes);
    Append32(&out, w.localOffset);
    AppendText(&out, entry.name);
    AppendBytes(&out, entry.centralExtra);
    AppendText(&out, entry.comment);
  }
  positions.endRecordOffset = static_cast<std::uint32_t>(out.size());
  const auto count = static_cast<std::uint32_t>(entries_.size());
  Append32(&out, kEndRecordSignature);
  Append16(&out, 0);
  Append16(&out, 0);
  Append16(&out, count);
  Append16(&out, count);
  Append32(&out, positions.endRecordOffset - positions.centralDirectoryOffset);
  Append32(&out, positions.centralDirectoryOffset - base);
  Append16(&out, static_cast<std::uint32_t>(comment_.size()));
  AppendText(&out, comment_);
  if (layout != nullptr) *layout = positions;
  return out;
}

}  // namespace zipgfx_test
