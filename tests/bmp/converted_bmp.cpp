/*
 * Conversions run here into buffers prefilled with a guard value, so a pixel left unwritten
 * normally shows up as 0xBEEF in the comparison. A whole entry goes through the header check
 * first, and the header it yields sizes the memory and drives the converter. Bare rows skip the
 * header and go straight to a conversion at chosen offsets. The sweep over kernel tables builds on
 * that, taking the scalar result as the reference for each vector result.
 */
#include "bmp/converted_bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "bmp/bmp_level_kernels.h"
#include "bmp/tested_kernels.h"

namespace zipgfx_test {

using zipgfx::BmpCheck;
using zipgfx::BmpPath;
using zipgfx::Pixel565;
using zipgfx::PixelSpan;

std::string Hex(std::uint32_t value) {
  char text[16];
  // Four digits are a minimum: a full 32-bit value takes eight, and with 0x and the terminator its
  // 11 characters still fit.
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

Converted Convert(const Bytes& entry, BmpPath path) {
  Converted result;
  result.check = zipgfx::ReadBmpHeader(ReaderOf(entry), path, &result.header);
  // A refused entry returns no pixels and a count of 0, before resultSize is used to size memory.
  if (result.check != BmpCheck::kOk) return result;
  // resultSize counts bytes: 100 gives 50 pixels and, with the guards, 58 words.
  std::vector<Pixel565> memory(result.header.resultSize / 2 + kGuardCount, kGuard);
  const PixelSpan span{memory.data(), result.header.resultSize / 2};
  result.written = path == BmpPath::kConverted ? zipgfx::ConvertBmpPixels(result.header, ReaderOf(entry), span)
                                               : zipgfx::FillRawBmpPixels(result.header, ReaderOf(entry), span);
  for (std::size_t i = 0; i < kGuardCount; ++i) EXPECT_EQ(memory[span.size + i], kGuard) << "guard " << i;
  memory.resize(span.size);
  result.pixels = memory;
  return result;
}

void ExpectPixels(const std::vector<Pixel565>& actual, const std::vector<Pixel565>& expected, std::size_t evenWidth,
                  const std::string& name) {
  // Stops before the loop could index past a shorter result; it leaves only this function, so the
  // caller carries on.
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // With evenWidth 10, index 13 is pixel (3, 1), counting rows in memory order.
    EXPECT_EQ(Hex(actual[i]), Hex(expected[i])) << name << ": pixel (" << i % evenWidth << ", " << i / evenWidth << ")";
  }
}

std::vector<Pixel565> ConvertPlaced(const RowsConversion& convert, const Bytes& rows, std::size_t pixels,
                                    std::size_t sourceOffset, std::size_t destinationOffset, const std::string& name) {
  // The rows end where the buffer does, so a read past them leaves the allocation instead of
  // finding filler.
  Bytes placed(sourceOffset + rows.size(), 0x5A);
  std::copy(rows.begin(), rows.end(), placed.begin() + static_cast<std::ptrdiff_t>(sourceOffset));
  std::vector<Pixel565> memory(destinationOffset + pixels + kGuardCount, kGuard);
  const zipgfx::ByteReader source(placed.data() + sourceOffset, rows.size());
  // The source offset moves by bytes, the destination offset by two-byte pixels: 3 means 6 bytes.
  const std::size_t written = convert(source, PixelSpan{memory.data() + destinationOffset, pixels});
  EXPECT_EQ(written, pixels) << name;
  for (std::size_t i = 0; i < destinationOffset; ++i) EXPECT_EQ(memory[i], kGuard) << name << ": guard before " << i;
  for (std::size_t i = 0; i < kGuardCount; ++i) {
    EXPECT_EQ(memory[destinationOffset + pixels + i], kGuard) << name << ": guard after " << i;
  }
  return std::vector<Pixel565>(memory.begin() + static_cast<std::ptrdiff_t>(destinationOffset),
                               memory.begin() + static_cast<std::ptrdiff_t>(destinationOffset + pixels));
}

bool ExpectPlacementsAgree(const ConversionWith& conversion, const Bytes& rows, std::size_t pixels,
                           std::size_t evenWidth, const std::string& name) {
  const std::vector<Pixel565> expected =
      ConvertPlaced(conversion(zipgfx::kScalarKernels), rows, pixels, 0, 0, name + " scalar");
  for (const zipgfx::RowKernels* kernels : VectorTablesThisProcessorRuns()) {
    for (std::size_t sourceOffset = 0; sourceOffset < 4; ++sourceOffset) {
      for (std::size_t destinationOffset = 0; destinationOffset < 4; ++destinationOffset) {
        const std::string placed = name + " " + kernels->name + " source +" + std::to_string(sourceOffset) +
                                   " destination +" + std::to_string(destinationOffset);
        ExpectPixels(ConvertPlaced(conversion(*kernels), rows, pixels, sourceOffset, destinationOffset, placed),
                     expected, evenWidth, placed);
        // HasFailure covers the whole running test, so a guard or count failure, or one from
        // before this call, also ends the sweep.
        if (::testing::Test::HasFailure()) return false;
      }
    }
  }
  return true;
}

}  // namespace zipgfx_test
