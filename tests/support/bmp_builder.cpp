/*
 * Lays a BMP file out in memory from a BmpSpec without checking that its fields agree, so
 * contradictory files come out as asked. MakeBmp builds the info header and masks first, because
 * the file header in front needs their sizes for its offset and length. The row and colour table
 * helpers produce the bytes a caller puts into spec.rows and spec.colors, and Make565 joins Rows16
 * and MakeBmp for one layout.
 */
#include "support/bmp_builder.h"

namespace zipgfx_test {

Bytes MakeBmp(const BmpSpec& spec) {
  Bytes info;
  if (spec.infoSize == 12) {
    Append32(&info, 12);
    Append16(&info, static_cast<std::uint32_t>(spec.width));
    Append16(&info, static_cast<std::uint32_t>(spec.height));
    Append16(&info, 1);
    Append16(&info, spec.bitCount);
  } else {
    Append32(&info, spec.infoSize);
    Append32(&info, static_cast<std::uint32_t>(spec.width));
    Append32(&info, static_cast<std::uint32_t>(spec.height));
    Append16(&info, 1);
    Append16(&info, spec.bitCount);
    Append32(&info, spec.compression);
    Append32(&info, spec.sizeImage);
    Append32(&info, 0);  // pixels a metre, twice
    Append32(&info, 0);
    Append32(&info, spec.clrUsed);
    Append32(&info, 0);  // important colours
  }
  Bytes masks;
  if (spec.masks) {
    for (std::uint32_t mask : *spec.masks) Append32(&masks, mask);
  }
  if (spec.alphaMask) Append32(&masks, *spec.alphaMask);
  if (spec.infoSize > 40) {
    // Inside the longer header, from offset 54 on.
    AppendBytes(&info, masks);
    // Emptied so that the masks are neither counted in offBits nor written again behind the
    // header.
    masks.clear();
    if (info.size() < spec.infoSize) info.resize(spec.infoSize, 0);
  } else if (spec.infoSize >= 16) {
    // Cuts the 40 bytes short: at 16 only size, width, height, planes and bit count remain.
    info.resize(spec.infoSize);
  }
  // The file header takes 14 bytes. A 40-byte header with three masks, no colours and no gap gives
  // 14 + 40 + 12 = 66.
  const std::uint32_t offBits =
      static_cast<std::uint32_t>(14 + info.size() + masks.size() + spec.colors.size() + spec.gap);
  Bytes bytes;
  AppendText(&bytes, "BM");
  Append32(&bytes, static_cast<std::uint32_t>(offBits + spec.rows.size()));
  Append32(&bytes, 0);
  Append32(&bytes, offBits);
  AppendBytes(&bytes, info);
  AppendBytes(&bytes, masks);
  AppendBytes(&bytes, spec.colors);
  // Adds the spec.gap zero bytes, so the rows begin exactly at offBits.
  bytes.resize(offBits, 0);
  AppendBytes(&bytes, spec.rows);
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

Bytes Rows32(const std::vector<std::vector<std::uint32_t>>& rows) {
  Bytes out;
  for (const auto& row : rows) {
    for (std::uint32_t value : row) Append32(&out, value);
  }
  return out;
}

Bytes IndexRows(const std::vector<std::vector<std::uint8_t>>& rows, unsigned bits, std::uint8_t pad) {
  Bytes out;
  for (const auto& row : rows) {
    const std::size_t start = out.size();
    // Starting at 8 counts as a full byte, so each row's first index opens a fresh one.
    unsigned used = 8;  // bits of the last byte taken
    for (std::uint8_t index : row) {
      if (used == 8) {
        out.push_back(0);
        used = 0;
      }
      used += bits;
      // With 4 bits, indices 1 and 2 give 0x10, then 0x12. An index must fit in its bits, or it
      // can spill into its left neighbour.
      out.back() = static_cast<std::uint8_t>(out.back() | index << (8 - used));
    }
    while ((out.size() - start) % 4 != 0) out.push_back(pad);
  }
  return out;
}

Bytes ColorTable(const std::vector<Bgr>& colors, bool core) {
  Bytes out;
  for (const Bgr& color : colors) {
    out.push_back(color.blue);
    out.push_back(color.green);
    out.push_back(color.red);
    if (!core) out.push_back(0);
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
