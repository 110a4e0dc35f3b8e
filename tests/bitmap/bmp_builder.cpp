/*
 * Assembles BMP files in memory for tests: the row helpers flatten pixels into stored row bytes,
 * and MakeBmp puts zero-filled headers, patched field by field, in front of them. Nothing here
 * checks that the fields agree with each other or with the rows, so a spec can lie about sizes.
 * Make565 chains the two steps for 5-6-5 files.
 */
#include "bitmap/bmp_builder.h"

#include "support/zip_builder.h"

namespace zipgfx_test {

Bytes MakeBmp(const BmpSpec& spec) {
  // Masks after a 40-byte info header lie outside it and push the rows to 66 (14 + 40 + 12). A
  // longer header, such as 108 bytes, already covers offset 54, so its own size decides: 122.
  const std::uint32_t masksEnd = spec.masks && spec.infoSize == 40 ? 66 : 14 + spec.infoSize;
  const std::uint32_t offBits = masksEnd + spec.gap;
  Bytes bytes(offBits, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Patch32(&bytes, 2, static_cast<std::uint32_t>(offBits + spec.rows.size()));
  Patch32(&bytes, kOffBitsAt, offBits);
  Patch32(&bytes, kInfoSizeAt, spec.infoSize);
  Patch32(&bytes, kWidthAt, static_cast<std::uint32_t>(spec.width));
  Patch32(&bytes, kHeightAt, static_cast<std::uint32_t>(spec.height));
  Patch16(&bytes, 26, 1);
  Patch16(&bytes, kBitCountAt, spec.bitCount);
  Patch32(&bytes, kCompressionAt, spec.compression);
  Patch32(&bytes, kSizeImageAt, spec.sizeImage);
  if (spec.masks) {
    for (int i = 0; i < 3; ++i) Patch32(&bytes, kMasksAt + 4 * i, (*spec.masks)[i]);
  }
  bytes.insert(bytes.end(), spec.rows.begin(), spec.rows.end());
  return bytes;
}

Bytes Rows16(const std::vector<std::vector<std::uint16_t>>& rows) {
  Bytes out;
  for (const auto& row : rows) {
    for (std::uint16_t word : row) Append16(&out, word);
    while (out.size() % 4 != 0) out.push_back(0);
  }
  return out;
}

Bytes Rows24(const std::vector<std::vector<Bgr>>& rows, std::uint8_t pad) {
  Bytes out;
  for (const auto& row : rows) {
    for (const Bgr& pixel : row) {
      out.push_back(pixel.blue);
      out.push_back(pixel.green);
      out.push_back(pixel.red);
    }
    while (out.size() % 4 != 0) out.push_back(pad);
  }
  return out;
}

Bytes Make565(std::int32_t width, std::int32_t height, const std::vector<std::vector<std::uint16_t>>& rows) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.compression = 3;
  spec.masks = std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F};
  spec.rows = Rows16(rows);
  return MakeBmp(spec);
}

}  // namespace zipgfx_test
