// Arbitrary bytes as a BMP entry, through the portable code of both ways of building a
// bitmap. The bytes are stored as the one entry of an archive and loaded as
// UnzipBitmap loads them (LoadBmp, GetBmpBits / GetBmpData, the header checks of each
// path); each accepted entry is then converted into a block of exactly the bitmap's
// memory, as the DIB section would hold it. Besides the sanitizers' findings, an input
// fails when a converter reports more pixels than the bitmap has, or when two
// conversions that must agree do not: the kernels of every table this processor runs
// (rows and run-length decoder) against the scalar table's, over the whole bitmap
// (unwritten pixels included), the converted path's run-length decoding against
// the scalar decoder, the 5-5-5 shift against the bit-field arithmetic with the 5-5-5
// masks, the 5-6-5 block copy against the bit-field arithmetic with the 5-6-5 masks,
// and the 32-bit BI_RGB packing against the 32-bit bit-field arithmetic with the 8-8-8
// masks. A layout the converted path refuses must convert nothing.
#include <zipgfx.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bitmap/unzip_bmp.h"
#include "bmp/bmp_channels.h"
#include "bmp/bmp_convert.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_kernels.h"
#include "bmp/bmp_level_kernels.h"
#include "bmp/bmp_palette.h"
#include "bmp/bmp_rows.h"
#include "bmp/bmp_run_lengths.h"
#include "heap_file_mapping.h"
#include "memory_file.h"
#include "support/zip_builder.h"

namespace {

using zipgfx::BmpCheck;
using zipgfx::BmpHeader;
using zipgfx::BmpLayout;
using zipgfx::BmpPath;
using zipgfx::ByteReader;
using zipgfx::Pixel565;
using zipgfx::PixelSpan;

// Bitmaps above this size are not converted here (the checks still run on them).
constexpr std::uint32_t kMaxResultBytes = 64u << 20;

// An archive of one stored entry named "image.bmp" holding data.
std::vector<std::uint8_t> StoreAsEntry(const std::uint8_t* data, std::size_t size) {
  return zipgfx_test::ZipBuilder().Add("image.bmp", zipgfx_test::Bytes(data, data + size)).Build();
}

// The bitmap's memory, exactly resultSize bytes, so that a write past it is seen.
struct Bitmap {
  std::vector<Pixel565> pixels;
  PixelSpan Span() { return PixelSpan{pixels.data(), pixels.size()}; }
};

bool MakeBitmap(const BmpHeader& header, Bitmap* bitmap) {
  if (header.resultSize > kMaxResultBytes || header.resultSize % sizeof(Pixel565) != 0) return false;
  bitmap->pixels.assign(header.resultSize / sizeof(Pixel565), 0xA5A5);
  return true;
}

void CheckCount(std::size_t written, const Bitmap& bitmap) {
  if (written > bitmap.pixels.size()) __builtin_trap();
}

// The first n pixels of a and b agree, n the smaller count.
void CheckAgree(const Bitmap& a, std::size_t countA, const Bitmap& b, std::size_t countB) {
  const std::size_t n = countA < countB ? countA : countB;
  if (n > 0 && std::memcmp(a.pixels.data(), b.pixels.data(), n * sizeof(Pixel565)) != 0) __builtin_trap();
}

// The kernels of every table this processor runs give the scalar table's bitmap.
template <typename Convert>
void CheckTables(const BmpHeader& header, Convert convert) {
  Bitmap scalar;
  if (!MakeBitmap(header, &scalar)) return;
  const std::size_t scalarCount = convert(scalar.Span(), zipgfx::kScalarKernels);
  CheckCount(scalarCount, scalar);
  for (const zipgfx::RowKernels* kernels : zipgfx::RowKernelTables()) {
    if (kernels == &zipgfx::kScalarKernels || !zipgfx::RunsOnThisProcessor(*kernels)) continue;
    Bitmap vector;
    MakeBitmap(header, &vector);
    if (convert(vector.Span(), *kernels) != scalarCount || vector.pixels != scalar.pixels) __builtin_trap();
  }
}

void CheckVectorRows(const BmpHeader& header, const ByteReader& rows, const zipgfx::Palette565& palette) {
  switch (header.layout) {
    case BmpLayout::kCopy565:
    case BmpLayout::kShift555:
    case BmpLayout::kBitFields16: {
      const zipgfx::BitFieldScales scales =
          zipgfx::MakeBitFieldScales(header.redMask, header.greenMask, header.blueMask);
      CheckTables(header, [&](PixelSpan span, const zipgfx::RowKernels& kernels) {
        return zipgfx::ConvertBitFieldRows(header, scales, rows, span, kernels);
      });
      if (header.layout == BmpLayout::kShift555) {
        CheckTables(header, [&](PixelSpan span, const zipgfx::RowKernels& kernels) {
          return zipgfx::Convert555Rows(header, rows, span, kernels);
        });
      }
      break;
    }
    case BmpLayout::kPacked24:
      CheckTables(header, [&](PixelSpan span, const zipgfx::RowKernels& kernels) {
        return zipgfx::PackRgb24Rows(header, rows, span, kernels);
      });
      break;
    case BmpLayout::kRgb32:
    case BmpLayout::kBitFields32: {
      const zipgfx::BitFieldScales scales =
          zipgfx::MakeBitFieldScales(header.redMask, header.greenMask, header.blueMask);
      CheckTables(header, [&](PixelSpan span, const zipgfx::RowKernels& kernels) {
        return zipgfx::ConvertWideBitFieldRows(header, scales, rows, span, kernels);
      });
      if (header.layout == BmpLayout::kRgb32) {
        CheckTables(header, [&](PixelSpan span, const zipgfx::RowKernels& kernels) {
          return zipgfx::PackRgb32Rows(header, rows, span, kernels);
        });
      }
      break;
    }
    case BmpLayout::kPalette1:
    case BmpLayout::kPalette2:
    case BmpLayout::kPalette4:
    case BmpLayout::kPalette8:
      CheckTables(header, [&](PixelSpan span, const zipgfx::RowKernels& kernels) {
        return zipgfx::ConvertPaletteRows(header, palette, rows, span, kernels);
      });
      break;
    case BmpLayout::kRle8:
    case BmpLayout::kRle4:
      CheckTables(header, [&](PixelSpan span, const zipgfx::RowKernels& kernels) {
        return zipgfx::DecodeRunLengths(header, palette, rows, span, kernels);
      });
      break;
    default:
      break;
  }
}

void ConvertOnBothPaths(zipgfx::CUnzipBmp* object) {
  const ByteReader entry = object->KeptEntry();
  BmpHeader header;

  // The raw path: the entry's rows as they are, when GetBmpBits hands them over.
  if (object->GetBmpBits() != nullptr && ReadBmpHeader(entry, BmpPath::kRaw, &header) == BmpCheck::kOk) {
    Bitmap bitmap;
    if (MakeBitmap(header, &bitmap)) CheckCount(FillRawBmpPixels(header, entry, bitmap.Span()), bitmap);
  }

  // The converted path.
  if (object->GetBmpData() == nullptr) return;
  const BmpCheck check = ReadBmpHeader(entry, BmpPath::kConverted, &header);
  // Layouts that are not converted write nothing: the bitmap's memory is then handed
  // over as a null pointer with the bitmap's pixel count, which any write would hit.
  if (check == BmpCheck::kNotConverted) {
    if (header.layout != BmpLayout::kUnconverted) __builtin_trap();
    const PixelSpan nowhere{nullptr, header.resultSize / sizeof(Pixel565)};
    if (ConvertBmpPixels(header, entry, nowhere) != 0) __builtin_trap();
    return;
  }
  if (check != BmpCheck::kOk) return;
  Bitmap converted;
  if (!MakeBitmap(header, &converted)) return;
  const std::size_t written = ConvertBmpPixels(header, entry, converted.Span());
  CheckCount(written, converted);

  const ByteReader rows = zipgfx::PixelRowsOf(header, entry);
  const zipgfx::Palette565 palette = zipgfx::MakePalette565(header, entry);
  CheckVectorRows(header, rows, palette);
  if (header.layout == BmpLayout::kRle8 || header.layout == BmpLayout::kRle4) {
    // The converted path's decoder, at the level it chose, gives the scalar decoder's
    // bitmap, the pixels it left unwritten included.
    Bitmap scalar;
    MakeBitmap(header, &scalar);
    if (zipgfx::DecodeRunLengths(header, palette, rows, scalar.Span(), zipgfx::kScalarKernels) != written ||
        scalar.pixels != converted.pixels) {
      __builtin_trap();
    }
  }
  const zipgfx::RowKernels& kernels = zipgfx::RowKernelsOfThisProcessor();
  if (header.layout == BmpLayout::kShift555) {
    Bitmap shifted, arithmetic;
    MakeBitmap(header, &shifted);
    MakeBitmap(header, &arithmetic);
    const std::size_t byShift = zipgfx::Convert555Rows(header, rows, shifted.Span(), kernels);
    const std::size_t byFields = zipgfx::ConvertBitFieldRows(
        header, zipgfx::MakeBitFieldScales(zipgfx::kRedMask555, zipgfx::kGreenMask555, zipgfx::kBlueMask555), rows,
        arithmetic.Span(), kernels);
    CheckCount(byShift, shifted);
    CheckCount(byFields, arithmetic);
    CheckAgree(shifted, byShift, arithmetic, byFields);
  } else if (header.layout == BmpLayout::kCopy565) {
    Bitmap arithmetic;
    MakeBitmap(header, &arithmetic);
    const std::size_t byFields = zipgfx::ConvertBitFieldRows(
        header, zipgfx::MakeBitFieldScales(zipgfx::kRedMask565, zipgfx::kGreenMask565, zipgfx::kBlueMask565), rows,
        arithmetic.Span(), kernels);
    CheckCount(byFields, arithmetic);
    CheckAgree(converted, written, arithmetic, byFields);
  } else if (header.layout == BmpLayout::kRgb32) {
    Bitmap arithmetic;
    MakeBitmap(header, &arithmetic);
    const std::size_t byFields = zipgfx::ConvertWideBitFieldRows(
        header, zipgfx::MakeBitFieldScales(zipgfx::kRedMask888, zipgfx::kGreenMask888, zipgfx::kBlueMask888), rows,
        arithmetic.Span(), kernels);
    CheckCount(byFields, arithmetic);
    CheckAgree(converted, written, arithmetic, byFields);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zipgfx_fuzz::MemoryFile file;
  const std::vector<std::uint8_t> archive = StoreAsEntry(data, size);
  file.Write(archive.data(), archive.size());

  HZIPARCHIVE handle = OpenZipFile(file.Path());
  if (handle == nullptr) __builtin_trap();  // the wrapping is always a good archive
  auto* object = reinterpret_cast<zipgfx::CUnzipBmp*>(handle);
  static const WCHAR kName[] = u"IMAGE.bmp";
  LONG width = 1, height = 1;
  if (object->LoadBmp(kName, &width, &height)) {
    ConvertOnBothPaths(object);
  } else if (width != 0 || height != 0) {
    __builtin_trap();
  }
  // The kept entry is replaced by the next load and released with the archive.
  object->LoadBmp(kName, &width, &height);
  CloseZipFile(handle);
  if (zipgfx_fuzz::CountOpenMappingObjects() != 0) __builtin_trap();
  return 0;
}
