// The CRC-32 of extracted bytes against zlib's crc32, which defines it: every length
// around the folding's block sizes, every alignment, and running values carried from
// one chunk to the next, through the folding and through the fallback alone.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "archive/entry_crc.h"

namespace {

std::vector<std::uint8_t> Noise(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = 0x2545F491;
  for (std::uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

std::uint32_t ZlibCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
  return static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(length)));
}

TEST(EntryCrc, MatchesZlibForEveryLengthAndAlignment) {
  const std::vector<std::uint8_t> data = Noise(1024);
  const std::uint32_t starts[] = {0, 0xFFFFFFFF, 0x12345678};
  for (std::uint32_t start : starts) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      for (std::size_t length = 0; length <= 300; ++length) {
        ASSERT_EQ(zipgfx::UpdateCrc32(start, data.data() + offset, length),
                  ZlibCrc(start, data.data() + offset, length))
            << "start " << start << ", offset " << offset << ", length " << length;
      }
    }
  }
}

TEST(EntryCrc, RunningValueCarriesAcrossChunks) {
  // As an extraction delivers it: 16 KiB chunks and a short tail.
  const std::vector<std::uint8_t> data = Noise(3 * 16384 + 77);
  std::uint32_t running = 0;
  for (std::size_t at = 0; at < data.size(); at += 16384) {
    running = zipgfx::UpdateCrc32(running, data.data() + at, std::min<std::size_t>(16384, data.size() - at));
  }
  EXPECT_EQ(running, ZlibCrc(0, data.data(), data.size()));
}

TEST(EntryCrc, FoldingAloneMatchesZlibOnWholeBlocks) {
  if (!zipgfx::HasCarrylessCrc32()) GTEST_SKIP() << "no carry-less multiplication on this processor";
  const std::vector<std::uint8_t> data = Noise(4096 + 16);
  for (std::size_t length : {64u, 80u, 112u, 128u, 144u, 1024u, 4096u}) {
    for (std::size_t offset : {0u, 1u, 8u, 15u}) {
      // The folding takes and gives the register value, which zlib keeps inverted.
      const std::uint32_t folded = ~zipgfx::FoldCrc32(~0x0BADF00Du, data.data() + offset, length);
      EXPECT_EQ(folded, ZlibCrc(0x0BADF00D, data.data() + offset, length))
          << "length " << length << ", offset " << offset;
    }
  }
}

TEST(EntryCrc, WideFoldingAloneMatchesZlibOnWholeBlocks) {
  if (!zipgfx::HasWideCarrylessCrc32()) GTEST_SKIP() << "no VPCLMULQDQ on this processor";
  const std::vector<std::uint8_t> data = Noise(4096 + 16);
  for (std::size_t length : {128u, 144u, 240u, 256u, 384u, 400u, 1024u, 4096u}) {
    for (std::size_t offset : {0u, 1u, 8u, 15u}) {
      const std::uint32_t folded = ~zipgfx::FoldCrc32Wide(~0x0BADF00Du, data.data() + offset, length);
      EXPECT_EQ(folded, ZlibCrc(0x0BADF00D, data.data() + offset, length))
          << "length " << length << ", offset " << offset;
    }
  }
}

// Lengths from where the wide folding takes over, with the tails it leaves.
TEST(EntryCrc, MatchesZlibAcrossTheWideFoldingsThreshold) {
  const std::vector<std::uint8_t> data = Noise(1400);
  for (std::size_t offset : {0u, 3u, 16u}) {
    for (std::size_t length = 200; length <= 1300; ++length) {
      ASSERT_EQ(zipgfx::UpdateCrc32(0x12345678, data.data() + offset, length),
                ZlibCrc(0x12345678, data.data() + offset, length))
          << "offset " << offset << ", length " << length;
    }
  }
}

}  // namespace
