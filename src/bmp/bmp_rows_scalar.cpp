// The scalar level: every kernel one pixel at a time, on any processor. The vector
// levels are held to these, and finish their rows with them.
#include "base/little_endian.h"
#include "bmp/bmp_level_kernels.h"
#include "bmp/bmp_run_length_codes.h"

namespace zipgfx {

// Takes two bytes a pixel, so in must hold 2 * width bytes; a width of 0 writes nothing.
void Convert555RowScalar(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x) out[x] = Convert555Pixel(LoadLittleEndian16(in + 2 * x));
}

// Of the tables only the scales are used here, and one formula serves any channel masks.
void ConvertBitFields16RowScalar(const BitFieldTables& fields, const std::uint8_t* in, Pixel565* out,
                                 std::size_t width) {
  const BitFieldScales scales = fields.scales;  // kept in registers across the loop
  for (std::size_t x = 0; x < width; ++x) out[x] = ConvertBitFieldPixel(scales, LoadLittleEndian16(in + 2 * x));
}

void ConvertBitFields32RowScalar(const BitFieldTables& fields, const std::uint8_t* in, Pixel565* out,
                                 std::size_t width) {
  const BitFieldScales scales = fields.scales;
  // Pixels stand 4 bytes apart: pixel 3 is read from bytes 12 to 15.
  for (std::size_t x = 0; x < width; ++x) out[x] = ConvertBitFieldPixel(scales, LoadLittleEndian32(in + 4 * x));
}

void PackRgb24RowScalar(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  // The bytes are stored blue first, so pixel 5 takes blue from byte 15, green from 16 and red
  // from 17. Nothing past 3 * width is read, which lets the vector levels end a row here.
  for (std::size_t x = 0; x < width; ++x) out[x] = PackPixel565(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
}

void PackRgb32RowScalar(const std::uint8_t* in, Pixel565* out, std::size_t width) {
  // The fourth byte of each pixel is never read, so any alpha is dropped.
  for (std::size_t x = 0; x < width; ++x) out[x] = PackPixel565(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
}

// The row must start at a byte's left pixel. The vector levels keep to this by handing over their
// rest after a multiple of 32 or 64 pixels.
void ConvertPalette4RowScalar(const Palette4Tables& tables, const std::uint8_t* in, Pixel565* out, std::size_t width) {
  tables.bytes.ExpandRow(in, out, width);
}

// An index byte can be 0 to 255 and is not checked, so colors needs all 256 entries. The pair
// table is not used, even when there is one.
void ConvertPalette8RowScalar(const Palette8Tables& tables, const std::uint8_t* in, Pixel565* out, std::size_t width) {
  const Pixel565* colors = tables.colors;
  for (std::size_t x = 0; x < width; ++x) out[x] = colors[in[x]];
}

void FillRunScalar(std::uint32_t colors, Pixel565* out, std::size_t count) { FillRunPixels(colors, out, count); }

// The two unnamed sizes, the stream's bytes left and the row's room, matter only to kernels that
// may reach past the literal. This one reads and writes exactly count.
void ExpandLiteral8Scalar(const RunLengthTables& tables, const std::uint8_t* in, std::size_t, Pixel565* out,
                          std::size_t count, std::size_t) {
  for (std::size_t i = 0; i < count; ++i) out[i] = tables.colors[in[i]];
}

void ExpandLiteral4Scalar(const RunLengthTables& tables, const std::uint8_t* in, std::size_t, Pixel565* out,
                          std::size_t count, std::size_t) {
  // Two indices share a byte: a count of 3 takes both halves of in[0] and the left half of in[1].
  for (std::size_t i = 0; i < count; ++i) out[i] = tables.colors[NibbleAt(in, i)];
}

// The state machine takes every code itself.
std::size_t ExpandRunsScalar(const RunLengthTables&, const std::uint8_t*, std::size_t, Pixel565*, std::size_t,
                             std::size_t*) {
  // No bytes consumed and the row position left as it was, so the caller carries on from the same
  // code.
  return 0;
}

// A const object at namespace scope has internal linkage by default; extern lets other files link
// to the table.
extern const RowKernels kScalarKernels = {
    .name = "scalar",
    .level = VectorLevel::kScalar,
    .runsFrom = VectorLevel::kScalar,
    .convert555 = Convert555RowScalar,
    .convertBitFields16 = ConvertBitFields16RowScalar,
    .convertBitFields32 = ConvertBitFields32RowScalar,
    .packRgb24 = PackRgb24RowScalar,
    .packRgb32 = PackRgb32RowScalar,
    .convertPalette4 = ConvertPalette4RowScalar,
    .convertPalette8 = ConvertPalette8RowScalar,
    .palette8TakesPairs = false,
    .fillRun = FillRunScalar,
    .expandLiteral8 = ExpandLiteral8Scalar,
    .expandLiteral4 = ExpandLiteral4Scalar,
    .expandRuns8 = ExpandRunsScalar,
    .expandRuns4 = ExpandRunsScalar,
};

}  // namespace zipgfx
