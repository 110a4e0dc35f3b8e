// The converted and raw paths run over one entry as UnzipBitmap runs them, with
// guard words after the bitmap's memory that no converter may touch, and a pixel
// comparison whose failure names the pixel. Shared by the tests of the header
// checks, the converters, the run-length decoder and the kernels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bmp/bmp_convert.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_kernels.h"
#include "support/test_files.h"

namespace zipgfx_test {

inline zipgfx::ByteReader ReaderOf(const Bytes& bytes) { return zipgfx::ByteReader(bytes.data(), bytes.size()); }

// A pixel as 0xRRRR text, so that a failure shows the bits.
std::string Hex(std::uint32_t value);

constexpr zipgfx::Pixel565 kGuard = 0xBEEF;
constexpr std::size_t kGuardCount = 8;

struct Converted {
  zipgfx::BmpCheck check = zipgfx::BmpCheck::kOk;
  zipgfx::BmpHeader header;
  std::vector<zipgfx::Pixel565> pixels;  // resultSize / 2 pixels
  std::size_t written = 0;
};

// The path's result of an entry; the guard words are checked here.
Converted Convert(const Bytes& entry, zipgfx::BmpPath path = zipgfx::BmpPath::kConverted);

void ExpectPixels(const std::vector<zipgfx::Pixel565>& actual, const std::vector<zipgfx::Pixel565>& expected,
                  std::size_t evenWidth, const std::string& name);

// Converts rows with the source copied to sourceOffset bytes into a buffer of exactly
// its size and the destination at destinationOffset pixels into one with guard words
// around it; returns the destination's pixels (the guards and the count checked).
using RowsConversion = std::function<std::size_t(const zipgfx::ByteReader& source, zipgfx::PixelSpan destination)>;
std::vector<zipgfx::Pixel565> ConvertPlaced(const RowsConversion& convert, const Bytes& rows, std::size_t pixels,
                                            std::size_t sourceOffset, std::size_t destinationOffset,
                                            const std::string& name);

// The conversion of some rows with a table's kernels.
using ConversionWith = std::function<RowsConversion(const zipgfx::RowKernels& kernels)>;
// Every vector table this processor runs gives the scalar table's pixels, with the
// source and the destination each placed at four alignments; false after the first
// failure.
bool ExpectPlacementsAgree(const ConversionWith& conversion, const Bytes& rows, std::size_t pixels,
                           std::size_t evenWidth, const std::string& name);

}  // namespace zipgfx_test
