// The extraction's CRC-32 against zlib's: arbitrary bytes, split into arbitrary chunks
// as the reader's copies and inflate calls split an entry, must give the value zlib's
// crc32 gives over the whole, from any starting value. The first bytes of the input
// choose the starting value and the chunk lengths; the rest is the data.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/entry_crc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint32_t start;
  std::memcpy(&start, data, sizeof start);
  const std::uint32_t seed = data[4] | data[5] << 8 | static_cast<std::uint32_t>(data[6]) << 16;
  const std::uint8_t shape = data[7];
  data += 8;
  size -= 8;
  // Each chunk in its own exact-size block, so that a read past a chunk is seen.
  const auto expected = static_cast<std::uint32_t>(crc32(start, data, static_cast<uInt>(size)));
  std::uint32_t crc = start;
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t done = 0; done < size;) {
    state = state * 1103515245u + 12345u;
    std::size_t chunk = size - done;
    // Whole, in chunks of up to 16 KiB, or in short ones.
    if ((shape & 3) == 1) chunk = std::min<std::size_t>(chunk, 1 + (state >> 8) % 16384);
    if ((shape & 3) == 2) chunk = std::min<std::size_t>(chunk, 1 + (state >> 8) % 200);
    if ((shape & 3) == 3) chunk = std::min<std::size_t>(chunk, (shape >> 2) + 1);
    std::vector<std::uint8_t> piece(data + done, data + done + chunk);
    crc = zipgfx::UpdateCrc32(crc, piece.data(), piece.size());
    done += chunk;
  }
  if (crc != expected) __builtin_trap();
  if (zipgfx::UpdateCrc32(start, data, 0) != start) __builtin_trap();

  // The folding alone, over the whole 16-byte blocks of at least 64 bytes.
  if (zipgfx::HasCarrylessCrc32() && size >= 64) {
    const std::size_t folded = size & ~static_cast<std::size_t>(15);
    std::vector<std::uint8_t> block(data, data + folded);
    const std::uint32_t byFold = ~zipgfx::FoldCrc32(~start, block.data(), block.size());
    if (byFold != static_cast<std::uint32_t>(crc32(start, data, static_cast<uInt>(folded)))) __builtin_trap();
  }
  return 0;
}
