// The pictures of the BMP workloads, as colour indices (one byte a pixel, top row
// first), and the ways of storing their rows: packed indices, and run-length streams
// as image tools write them.
#pragma once

#include <cstdint>
#include <vector>

#include "workloads.h"

namespace zipgfx_bench {

// A photograph quantized to 256 colours: where the picture is smooth a pixel repeats
// its left neighbour (a third of the time, so that a run is 1.5 pixels long on average
// and three runs in four are single pixels, as in ImageMagick's RLE8 of a photograph),
// elsewhere its index follows gradients and noise.
std::vector<std::uint8_t> PhotoIndices(std::uint32_t side, Random* random);

// A skin's screen of overlapping windows: flat panels with bevelled edges, title bars
// and a backdrop in bands of a gradient, buttons, and lines of text whose glyphs have
// half-tone edges. With bitCount 8 the gradients take 16 colours, with 4 they take 4,
// so that the whole picture has 16 colours; the layout is the same for both.
std::vector<std::uint8_t> UiIndices(std::uint32_t side, std::uint16_t bitCount);

// One row of indices, bitCount bits each (the leftmost pixel in the high bits).
void AppendIndexRow(const std::uint8_t* indices, std::uint32_t width, std::uint16_t bitCount, Bytes* out);

enum class RunStyle {
  // ImageMagick's bmp3: writer: runs of one index only, at most 255 pixels.
  kRunsOnly,
  // Runs where an index repeats, and literals (3 to 255 pixels, padded to 16 bits)
  // for stretches in which no pixel repeats its right neighbour; a stretch of one or
  // two such pixels is stored as runs of one.
  kRunsAndLiterals,
};

// A row of 8-bit (RLE8) or 4-bit (RLE4) indices as a run-length stream, as
// ImageMagick's writer lays it out: the row's padding pixels (up to rowSize bytes)
// coded as index 0 with the rest, then an end of line. An RLE4 run repeats one index.
void AppendRunLengthRow(const std::uint8_t* indices, std::uint32_t width, std::uint32_t rowSize, std::uint16_t bitCount,
                        RunStyle style, Bytes* out);

}  // namespace zipgfx_bench
