#include "bmp/converted_bmp.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zipgfx_test {

using zipgfx::BmpCheck;
using zipgfx::BmpPath;
using zipgfx::Pixel565;
using zipgfx::PixelSpan;

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

Converted Convert(const Bytes& entry, BmpPath path) {
  Converted result;
  result.check = zipgfx::ReadBmpHeader(ReaderOf(entry), path, &result.header);
  if (result.check != BmpCheck::kOk) return result;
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
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Hex(actual[i]), Hex(expected[i])) << name << ": pixel (" << i % evenWidth << ", " << i / evenWidth << ")";
  }
}

}  // namespace zipgfx_test
