/*
 * Validates a BMP's headers and then unpacks its rows into one 32-bit value per pixel, top row
 * first. Every failed check sets the problem text and returns the picture as filled so far, so
 * callers must look at the problem before they use the pixels. The size checks come before the
 * reads that depend on them.
 */
#include "tools/bmp_reader.h"

#include "support/zip_builder.h"

namespace zipgfx_test {

BmpPicture ReadBmp(const Bytes& file, std::string* problem) {
  BmpPicture picture;
  problem->clear();
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return *problem = "not a BMP file", picture;
  if (Get32(file, 2) != file.size()) return *problem = "bfSize is not the file's size", picture;
  const std::uint32_t offset = Get32(file, 10);
  picture.width = static_cast<std::int32_t>(Get32(file, 18));
  const auto storedHeight = static_cast<std::int32_t>(Get32(file, 22));
  picture.bitCount = Get16(file, 28);
  picture.compression = Get32(file, 30);
  if (Get32(file, 14) != 40) return *problem = "info header is not 40 bytes", picture;
  if (picture.width <= 0 || storedHeight == 0) return *problem = "empty picture", picture;
  if (picture.bitCount != 16 && picture.bitCount != 24) return *problem = "not 16 or 24 bits a pixel", picture;
  if (picture.compression == 3) {
    if (file.size() < 66) return *problem = "no room for the masks", picture;
    for (int m = 0; m < 3; ++m) picture.masks[m] = Get32(file, 54 + 4 * m);
  }
  picture.height = storedHeight < 0 ? -storedHeight : storedHeight;
  // Rows are padded to 4 bytes: 3 pixels of 16 bits give (48 + 31) / 32 * 4 = 8.
  const std::size_t rowSize = (static_cast<std::size_t>(picture.width) * picture.bitCount + 31) / 32 * 4;
  // The offset is compared first, as the unsigned subtraction would wrap; dividing instead of
  // multiplying avoids overflow with a huge height.
  if (offset > file.size() || (file.size() - offset) / rowSize < static_cast<std::size_t>(picture.height)) {
    return *problem = "fewer rows than the height", picture;
  }
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const int storedRow = storedHeight > 0 ? picture.height - 1 - y : y;
    const std::size_t row = offset + storedRow * rowSize;
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t value = 0;
      if (picture.bitCount == 16) {
        value = Get16(file, row + 2 * x);
      } else {
        const std::size_t p = row + 3 * x;
        // The file stores blue, green, red; this turns them into 0xRRGGBB.
        value = static_cast<std::uint32_t>(file[p + 2]) << 16 | file[p + 1] << 8 | file[p];
      }
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = value;
    }
  }
  return picture;
}

}  // namespace zipgfx_test
