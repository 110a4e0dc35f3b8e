/*
 * Fills a 5-6-5 or raw 16-bit bitmap from the pixel data of a parsed BMP entry. Both fill
 * functions locate the rows with PixelRowsOf, fetch the processor's row kernels, and let the
 * header's layout pick the routine whose result they return. They repeat none of the size checks,
 * so the header must first have passed ReadBmpHeader for the same path.
 */
#include "bmp/bmp_convert.h"

#include "bmp/bmp_channels.h"
#include "bmp/bmp_kernels.h"
#include "bmp/bmp_layouts.h"
#include "bmp/bmp_palette.h"
#include "bmp/bmp_rows.h"
#include "bmp/bmp_run_lengths.h"

namespace zipgfx {

ByteReader PixelRowsOf(const BmpHeader& header, const ByteReader& entry) {
  // Without this test the subtraction below would wrap to a huge length; an offset equal to the
  // size gives an empty reader.
  if (header.pixelOffset > entry.Size()) return ByteReader();
  return ByteReader(entry.Data() + header.pixelOffset, entry.Size() - header.pixelOffset);
}

std::size_t ConvertBmpPixels(const BmpHeader& header, const ByteReader& entry, PixelSpan destination) {
  const ByteReader rows = PixelRowsOf(header, entry);
  const RowKernels& kernels = RowKernelsOfThisProcessor();
  switch (header.layout) {
    case BmpLayout::kCopy565:
      // The length may be the stored biSizeImage, which CheckBmpForPath has held to both the pixel
      // data and the bitmap's memory.
      return CopyPixelBlock(rows, header.imageSize, destination);
    case BmpLayout::kShift555:
      return Convert555Rows(header, rows, destination, kernels);
    case BmpLayout::kBitFields16:
      return ConvertBitFieldRows(header, MakeBitFieldScales(header.redMask, header.greenMask, header.blueMask), rows,
                                 destination, kernels);
    case BmpLayout::kPacked24:
      return PackRgb24Rows(header, rows, destination, kernels);
    case BmpLayout::kRgb32:
      return PackRgb32Rows(header, rows, destination, kernels);
    case BmpLayout::kBitFields32:
      return ConvertWideBitFieldRows(header, MakeBitFieldScales(header.redMask, header.greenMask, header.blueMask),
                                     rows, destination, kernels);
    case BmpLayout::kPalette1:
    case BmpLayout::kPalette2:
    case BmpLayout::kPalette4:
    case BmpLayout::kPalette8:
      // The palette is made from the whole entry because the colour table lies before the rows.
      return ConvertPaletteRows(header, MakePalette565(header, entry), rows, destination, kernels);
    case BmpLayout::kRle8:
    case BmpLayout::kRle4:
      return DecodeRunLengths(header, MakePalette565(header, entry), rows, destination, kernels);
    case BmpLayout::kUnconverted:
      break;
  }
  return 0;
}

std::size_t FillRawBmpPixels(const BmpHeader& header, const ByteReader& entry, PixelSpan destination) {
  const ByteReader rows = PixelRowsOf(header, entry);
  const RowKernels& kernels = RowKernelsOfThisProcessor();
  switch (header.layout) {
    case BmpLayout::kCopy565:
    case BmpLayout::kShift555:
    case BmpLayout::kBitFields16:
      // Uses resultSize because the raw path's checks do not bound biSizeImage.
      return CopyPixelBlock(rows, header.resultSize, destination);
    case BmpLayout::kPacked24:
      return PackRgb24Rows(header, rows, destination, kernels);
    default:  // the raw path hands over no other layout
      break;
  }
  return 0;
}

}  // namespace zipgfx
