// The run-length kernels that the SSE2, AVX2 and AVX-512 levels compile from this one
// source, each with its own instructions: the run fill, and the run loops of RLE8 and
// RLE4 (ExpandRuns of bmp_rows_x86.h) with their short-run loops in functions of their
// own. A level file includes it once, inside namespace zipgfx, after it has defined
// ZIPGFX_LEVEL (the level's target attribute), ZIPGFX_LEVEL_KERNEL(name) (the name of
// a kernel at the level) and, in an unnamed namespace, kLevelFillPixels (the pixels of
// its fill vectors), kLevelLiteral8 and kLevelLiteral4 (the literal kernels its run
// loops take literals with; null for none). (No include guard: each level compiles it
// anew.)

namespace {

// The short-run loop is where a photograph's stream spends its time, and its speed
// depends on where it falls in the code by as much as 8 %: it starts on a 64-byte line.
template <unsigned kBits, bool kLiterals>
ZIPGFX_LEVEL __attribute__((noinline, aligned(64))) std::size_t ShortRuns(const RunLengthTables& tables,
                                                                          const std::uint8_t* stream, std::size_t bytes,
                                                                          Pixel565* row, std::size_t width,
                                                                          std::size_t* x) {
  return ExpandShortRuns<kBits, kLiterals>(tables, stream, bytes, row, width, x);
}

}  // namespace

// Runs: vectors of kLevelFillPixels pixels (see FillLongRun).
ZIPGFX_LEVEL ZIPGFX_ALIGN_STACK void ZIPGFX_LEVEL_KERNEL(FillRun)(std::uint32_t colors, Pixel565* out,
                                                                  std::size_t count) {
  FillRun<kLevelFillPixels>(colors, out, count);
}

ZIPGFX_LEVEL ZIPGFX_ALIGN_STACK std::size_t ZIPGFX_LEVEL_KERNEL(ExpandRuns8)(const RunLengthTables& tables,
                                                                             const std::uint8_t* stream,
                                                                             std::size_t bytes, Pixel565* row,
                                                                             std::size_t width, std::size_t* x) {
  return ExpandRuns<8, kLevelFillPixels, ShortRuns<8, false>, ShortRuns<8, true>, kLevelLiteral8>(tables, stream, bytes,
                                                                                                  row, width, x);
}

ZIPGFX_LEVEL ZIPGFX_ALIGN_STACK std::size_t ZIPGFX_LEVEL_KERNEL(ExpandRuns4)(const RunLengthTables& tables,
                                                                             const std::uint8_t* stream,
                                                                             std::size_t bytes, Pixel565* row,
                                                                             std::size_t width, std::size_t* x) {
  return ExpandRuns<4, kLevelFillPixels, ShortRuns<4, false>, ShortRuns<4, false>, kLevelLiteral4>(
      tables, stream, bytes, row, width, x);
}
