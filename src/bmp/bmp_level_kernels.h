// The kernels each level's file defines, for its own table and for the tables of the
// levels above it that take them, and the tables themselves. The contract of each
// kind of kernel is that of its entry in RowKernels (bmp_kernels.h). The vector
// levels exist on x86 only; each of their kernels runs only where the processor has
// the level's instructions, as its table says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bmp/bmp_kernels.h"

namespace zipgfx {

// The scalar level, in plain C++: the reference that every vector kernel is held to,
// and what a vector kernel leaves of a row (fewer pixels than a vector) goes through.
void Convert555RowScalar(const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertBitFields16RowScalar(const BitFieldTables& fields, const std::uint8_t* in, Pixel565* out,
                                 std::size_t width);
void ConvertBitFields32RowScalar(const BitFieldTables& fields, const std::uint8_t* in, Pixel565* out,
                                 std::size_t width);
void PackRgb24RowScalar(const std::uint8_t* in, Pixel565* out, std::size_t width);
void PackRgb32RowScalar(const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertPalette4RowScalar(const Palette4Tables& tables, const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertPalette8RowScalar(const Palette8Tables& tables, const std::uint8_t* in, Pixel565* out, std::size_t width);
void FillRunScalar(std::uint32_t colors, Pixel565* out, std::size_t count);
void ExpandLiteral8Scalar(const RunLengthTables& tables, const std::uint8_t* in, std::size_t inBytes, Pixel565* out,
                          std::size_t count, std::size_t room);
void ExpandLiteral4Scalar(const RunLengthTables& tables, const std::uint8_t* in, std::size_t inBytes, Pixel565* out,
                          std::size_t count, std::size_t room);
std::size_t ExpandRunsScalar(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes,
                             Pixel565* row, std::size_t width, std::size_t* x);
extern const RowKernels kScalarKernels;

// SSE2: 16-bit and 32-bit words, 8-bit indices, runs and RLE8 literals.
void Convert555RowSse2(const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertBitFields16RowSse2(const BitFieldTables& fields, const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertBitFields32RowSse2(const BitFieldTables& fields, const std::uint8_t* in, Pixel565* out, std::size_t width);
void PackRgb32RowSse2(const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertPalette8RowSse2(const Palette8Tables& tables, const std::uint8_t* in, Pixel565* out, std::size_t width);
void FillRunSse2(std::uint32_t colors, Pixel565* out, std::size_t count);
void ExpandLiteral8Sse2(const RunLengthTables& tables, const std::uint8_t* in, std::size_t inBytes, Pixel565* out,
                        std::size_t count, std::size_t room);
std::size_t ExpandRuns8Sse2(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes, Pixel565* row,
                            std::size_t width, std::size_t* x);
std::size_t ExpandRuns4Sse2(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes, Pixel565* row,
                            std::size_t width, std::size_t* x);
extern const RowKernels kSse2Kernels;

// SSSE3: the byte shuffles of 24-bit rows, 4-bit indices and RLE4 literals.
void PackRgb24RowSsse3(const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertPalette4RowSsse3(const Palette4Tables& tables, const std::uint8_t* in, Pixel565* out, std::size_t width);
void ExpandLiteral4Ssse3(const RunLengthTables& tables, const std::uint8_t* in, std::size_t inBytes, Pixel565* out,
                         std::size_t count, std::size_t room);
extern const RowKernels kSsse3Kernels;

// AVX2: the SSE2 and SSSE3 rows over 256-bit vectors, and runs.
void Convert555RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertBitFields16RowAvx2(const BitFieldTables& fields, const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertBitFields32RowAvx2(const BitFieldTables& fields, const std::uint8_t* in, Pixel565* out, std::size_t width);
void PackRgb24RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width);
void PackRgb32RowAvx2(const std::uint8_t* in, Pixel565* out, std::size_t width);
void ConvertPalette4RowAvx2(const Palette4Tables& tables, const std::uint8_t* in, Pixel565* out, std::size_t width);
void FillRunAvx2(std::uint32_t colors, Pixel565* out, std::size_t count);
std::size_t ExpandRuns8Avx2(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes, Pixel565* row,
                            std::size_t width, std::size_t* x);
std::size_t ExpandRuns4Avx2(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes, Pixel565* row,
                            std::size_t width, std::size_t* x);
extern const RowKernels kAvx2Kernels;

// AVX-512 (F, BW, VL, VBMI): 8-bit indices and RLE8 literals through byte permutes,
// and runs.
void ConvertPalette8RowAvx512(const Palette8Tables& tables, const std::uint8_t* in, Pixel565* out, std::size_t width);
void FillRunAvx512(std::uint32_t colors, Pixel565* out, std::size_t count);
void ExpandLiteral8Avx512(const RunLengthTables& tables, const std::uint8_t* in, std::size_t inBytes, Pixel565* out,
                          std::size_t count, std::size_t room);
std::size_t ExpandRuns8Avx512(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes,
                              Pixel565* row, std::size_t width, std::size_t* x);
std::size_t ExpandRuns4Avx512(const RunLengthTables& tables, const std::uint8_t* stream, std::size_t bytes,
                              Pixel565* row, std::size_t width, std::size_t* x);
extern const RowKernels kAvx512Kernels;

}  // namespace zipgfx
