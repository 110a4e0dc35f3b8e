#include "archive/extra_fields.h"

namespace zipgfx {
namespace {

constexpr std::size_t kZip64ValueSize = 8;

// Reads the next 8-byte value of a ZIP64 field into *value when it is saturated; the
// values stand one after the other, only for the fields that are saturated.
class Zip64Values {
 public:
  explicit Zip64Values(const ByteReader& data) : data_(data) {}

  bool Resolve(std::uint32_t* value) {
    if (*value != kSaturated32) return true;
    std::uint32_t low, high;
    if (!data_.ReadU32(offset_, &low) || !data_.ReadU32(offset_ + 4, &high) || high != 0) return false;
    offset_ += kZip64ValueSize;
    *value = low;
    return true;
  }

 private:
  ByteReader data_;
  std::size_t offset_ = 0;
};

}  // namespace

bool ExtraFieldReader::Next(std::uint16_t* id, ByteReader* data) {
  std::uint16_t size;
  if (!extra_.ReadU16(offset_, id) || !extra_.ReadU16(offset_ + 2, &size)) return false;
  const std::uint8_t* bytes = extra_.At(offset_ + 4, size);
  if (bytes == nullptr) return false;
  *data = ByteReader(bytes, size);
  offset_ += 4u + size;
  return true;
}

bool FindExtraField(const ByteReader& extra, std::uint16_t id, ByteReader* data) {
  ExtraFieldReader fields(extra);
  std::uint16_t fieldId;
  while (fields.Next(&fieldId, data)) {
    if (fieldId == id) return true;
  }
  *data = ByteReader();
  return false;
}

bool ResolveCentralSizes(const INTERNAL_FILE_INFO& header, const ByteReader& extra, ENTRY_SIZES* sizes) {
  sizes->uncompressedSize = header.uncompressedSize.Get();
  sizes->compressedSize = header.compressedSize.Get();
  sizes->localHeaderOffset = header.localHeaderOffset.Get();
  if (sizes->uncompressedSize != kSaturated32 && sizes->compressedSize != kSaturated32 &&
      sizes->localHeaderOffset != kSaturated32) {
    return true;
  }
  ByteReader data;
  FindExtraField(extra, kZip64ExtraId, &data);  // none: every saturated field fails
  Zip64Values values(data);
  return values.Resolve(&sizes->uncompressedSize) && values.Resolve(&sizes->compressedSize) &&
         values.Resolve(&sizes->localHeaderOffset);
}

bool ResolveLocalSizes(const LOCAL_FILE_HEADER& header, const ByteReader& extra, ENTRY_SIZES* sizes) {
  sizes->uncompressedSize = header.uncompressedSize.Get();
  sizes->compressedSize = header.compressedSize.Get();
  sizes->localHeaderOffset = 0;
  if (sizes->uncompressedSize != kSaturated32 && sizes->compressedSize != kSaturated32) return true;
  ByteReader data;
  FindExtraField(extra, kZip64ExtraId, &data);
  // A local ZIP64 field is to hold both sizes whichever is saturated; one that does has
  // them at fixed places. A shorter one holds only the saturated ones, as in a central
  // header.
  if (data.Size() >= 2 * kZip64ValueSize) {
    Zip64Values uncompressed(ByteReader(data.Data(), kZip64ValueSize));
    Zip64Values compressed(ByteReader(data.Data() + kZip64ValueSize, kZip64ValueSize));
    return uncompressed.Resolve(&sizes->uncompressedSize) && compressed.Resolve(&sizes->compressedSize);
  }
  Zip64Values values(data);
  return values.Resolve(&sizes->uncompressedSize) && values.Resolve(&sizes->compressedSize);
}

}  // namespace zipgfx
