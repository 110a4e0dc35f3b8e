// The pixel workloads: BMP conversion of a 2048 x 2048 image in each layout against
// memcpy of the same bytes (and of the bitmap's bytes), and the diagonal row builder for a 1024 x 768 area of each
// type against a per-pixel reference and against memcpy of the area's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "bmp/bmp_convert.h"
#include "bmp/bmp_header.h"
#include "bmp/bmp_palette.h"
#include "bmp_pictures.h"
#include "gradient/diagonal_rows.h"
#include "gradient/gradient_types.h"
#include "pixel_bench.h"
#include "support/little_endian.h"
#include "workloads.h"

namespace zipgfx_bench {
namespace {

using zipgfx::Pixel565;
using zipgfx_test::Append16;
using zipgfx_test::Append32;

constexpr std::uint32_t kImageSide = 2048;
constexpr int kAreaWidth = 1024, kAreaHeight = 768;

enum class Picture { kPhoto, kUi };

struct BmpLayoutSpec {
  const char* name;
  std::uint16_t bitCount;
  std::uint32_t compression;  // 0 BI_RGB, 1 BI_RLE8, 2 BI_RLE4, 3 BI_BITFIELDS
  std::uint32_t masks[3];
  Picture picture = Picture::kPhoto;  // of the indexed layouts
  RunStyle style = RunStyle::kRunsOnly;
};

bool IsIndexed(const BmpLayoutSpec& spec) { return spec.bitCount <= 8; }
bool IsRunLength(const BmpLayoutSpec& spec) { return spec.compression == 1 || spec.compression == 2; }

// A bottom-up BMP of side x side pixels: a photograph-like field of gradients and
// noise, so that no layout sees runs of one value (the indexed ones see a quantized
// photograph, or a skin's screen, whose indices go to picture when it is given).
Bytes MakeBmp(const BmpLayoutSpec& spec, std::uint32_t side, std::vector<std::uint8_t>* picture = nullptr) {
  const std::uint32_t rowSize = (side * spec.bitCount + 31) / 32 * 4;
  const bool masked = spec.compression == 3;
  const std::uint32_t colors = IsIndexed(spec) ? 1u << spec.bitCount : 0;
  const std::uint32_t offset = (masked ? 66 : 54) + 4 * colors;
  Random random(side + spec.bitCount);
  Bytes pixels;
  if (IsIndexed(spec)) {
    std::vector<std::uint8_t> indices =
        spec.picture == Picture::kUi ? UiIndices(side, spec.bitCount) : PhotoIndices(side, &random);
    for (std::uint8_t& index : indices) index = static_cast<std::uint8_t>(index & (colors - 1));
    if (picture != nullptr) *picture = indices;
    for (std::uint32_t y = 0; y < side; ++y) {
      const std::uint8_t* row = indices.data() + std::size_t{y} * side;
      if (IsRunLength(spec)) {
        AppendRunLengthRow(row, side, rowSize, spec.bitCount, spec.style, &pixels);
      } else {
        const std::size_t rowStart = pixels.size();
        AppendIndexRow(row, side, spec.bitCount, &pixels);
        while (pixels.size() - rowStart < rowSize) pixels.push_back(0);
      }
    }
    if (IsRunLength(spec)) {
      pixels.push_back(0);
      pixels.push_back(1);
    }
  }
  const std::uint32_t imageSize = IsIndexed(spec) ? static_cast<std::uint32_t>(pixels.size()) : rowSize * side;
  Bytes bmp;
  bmp.push_back('B');
  bmp.push_back('M');
  Append32(&bmp, offset + imageSize);
  Append32(&bmp, 0);
  Append32(&bmp, offset);
  Append32(&bmp, 40);
  Append32(&bmp, side);
  Append32(&bmp, side);
  Append16(&bmp, 1);
  Append16(&bmp, spec.bitCount);
  Append32(&bmp, spec.compression);
  Append32(&bmp, imageSize);
  Append32(&bmp, 2835);
  Append32(&bmp, 2835);
  Append32(&bmp, colors);
  Append32(&bmp, 0);
  if (masked) {
    for (std::uint32_t mask : spec.masks) Append32(&bmp, mask);
  }
  for (std::uint32_t i = 0; i < colors; ++i) {
    // A colour ramp over the cube, blue, green, red and a reserved byte.
    const std::uint32_t level = i * 255 / (colors - 1);
    Append32(&bmp, (level * 3 & 0xFF) | (255 - level) << 8 | level << 16);
  }
  if (IsIndexed(spec)) {
    bmp.insert(bmp.end(), pixels.begin(), pixels.end());
    return bmp;
  }
  bmp.reserve(offset + rowSize * side);
  for (std::uint32_t y = 0; y < side; ++y) {
    const std::size_t rowStart = bmp.size();
    for (std::uint32_t x = 0; x < side; ++x) {
      const std::uint32_t noise = random.Below(16);
      const std::uint32_t r = (x * 255 / side + noise) & 0xFF, g = (y * 255 / side + noise) & 0xFF,
                          b = ((x + y) * 127 / side + noise) & 0xFF;
      if (spec.bitCount == 24) {
        bmp.push_back(static_cast<std::uint8_t>(b));
        bmp.push_back(static_cast<std::uint8_t>(g));
        bmp.push_back(static_cast<std::uint8_t>(r));
      } else if (spec.bitCount == 32 && masked) {
        // 10-bit channels: the 8-bit ones with two bits of noise below them.
        Append32(&bmp, (r << 2 | noise >> 2) << 20 | (g << 2 | (noise & 3)) << 10 | b << 2);
      } else if (spec.bitCount == 32) {
        Append32(&bmp, random.Below(256) << 24 | r << 16 | g << 8 | b);  // with an alpha byte
      } else {
        Append16(&bmp, static_cast<std::uint32_t>(random.Next()) & 0xFFFF);
      }
    }
    while (bmp.size() - rowStart < rowSize) bmp.push_back(0);
  }
  return bmp;
}

const BmpLayoutSpec kBmpLayouts[] = {
    {"565", 16, 3, {0xF800, 0x07E0, 0x001F}},
    {"555", 16, 0, {0, 0, 0}},
    // 4-4-4 in the low twelve bits: every channel widened.
    {"bitfields", 16, 3, {0x0F00, 0x00F0, 0x000F}},
    {"24bit", 24, 0, {0, 0, 0}},
    {"rgb32", 32, 0, {0, 0, 0}},
    // 10-10-10: every channel narrowed to its top 8 bits.
    {"bitfields32", 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    {"pal8", 8, 0, {0, 0, 0}},
    {"pal4", 4, 0, {0, 0, 0}},
    {"pal1", 1, 0, {0, 0, 0}},
    {"rle8", 8, 1, {0, 0, 0}},
    {"rle8_literals", 8, 1, {0, 0, 0}, Picture::kPhoto, RunStyle::kRunsAndLiterals},
    {"rle8_ui", 8, 1, {0, 0, 0}, Picture::kUi},
    {"rle4_ui", 4, 2, {0, 0, 0}, Picture::kUi},
};

void ConvertBmp(benchmark::State& state, const BmpLayoutSpec& spec) {
  std::vector<std::uint8_t> picture;
  const Bytes bmp = MakeBmp(spec, kImageSide, &picture);
  const zipgfx::ByteReader entry(bmp.data(), bmp.size());
  zipgfx::BmpHeader header;
  if (zipgfx::ReadBmpHeader(entry, zipgfx::BmpPath::kConverted, &header) != zipgfx::BmpCheck::kOk) {
    return state.SkipWithError("the BMP was refused");
  }
  // The bitmap's memory, touched once: a DIB section's pages are the same every time.
  std::vector<Pixel565> bitmap(header.resultSize / sizeof(Pixel565), 0);
  std::size_t written = 0;
  for (auto _ : state) {
    written = zipgfx::ConvertBmpPixels(header, entry, zipgfx::PixelSpan{bitmap.data(), bitmap.size()});
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::ClobberMemory();
  }
  if (written != std::size_t{kImageSide} * kImageSide) state.SkipWithError("not every pixel was converted");
  // The indexed layouts give the picture's colours (the first stored row on top).
  const zipgfx::Palette565 palette = zipgfx::MakePalette565(header, entry);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    if (bitmap[i] != palette.colors[picture[i]]) return state.SkipWithError("a pixel is not the picture's");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (bmp.size() - header.pixelOffset)));
}

// memcpy of the stored pixel bytes into a buffer of their size.
void CopyBmpBytes(benchmark::State& state, const BmpLayoutSpec& spec) {
  const Bytes bmp = MakeBmp(spec, kImageSide);
  std::uint32_t offset = 0;
  std::memcpy(&offset, bmp.data() + 10, sizeof offset);  // bfOffBits, as written above
  const std::size_t bytes = bmp.size() - offset;
  Bytes target(bytes, 0);
  for (auto _ : state) {
    std::memcpy(target.data(), bmp.data() + offset, bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Two half ramps of the area's width, from c1 to the midpoint and on to c2.
struct Ramps {
  std::vector<Pixel565> a, b, aMirror, bMirror;
  explicit Ramps(int width) : a(width), b(width), aMirror(width), bMirror(width) {
    for (int j = 0; j < width; ++j) {
      const int t = j * 32 / width;
      a[j] = static_cast<Pixel565>((31 - t / 2) << 11 | (t * 2) << 5 | t / 2);
      b[j] = static_cast<Pixel565>((15 - t / 2) << 11 | (32 + t) << 5 | (16 + t / 2));
    }
  }
  zipgfx::DiagonalRamps Spans() const {
    return {
        {a.data(), a.size()}, {b.data(), b.size()}, {aMirror.data(), aMirror.size()}, {bMirror.data(), bMirror.size()}};
  }
};

bool IsMirrored(int type) { return type == zipgfx::kGradientFromTopRight || type == zipgfx::kGradientFromBottomRight; }

void MakeMirrors(Ramps* ramps) {
  zipgfx::MirrorRamp({ramps->a.data(), ramps->a.size()}, {ramps->aMirror.data(), ramps->aMirror.size()});
  zipgfx::MirrorRamp({ramps->b.data(), ramps->b.size()}, {ramps->bMirror.data(), ramps->bMirror.size()});
}

// The pattern pixel by pixel: the colour at column j of row i is the full ramp
// S = A then B (or its mirror) at j shifted by the row's k.
void ReferenceDiagonal(int type, const Ramps& ramps, int width, int height, Pixel565* out) {
  const float step = zipgfx::ComputeRowStep(width, height);
  const bool mirrored = IsMirrored(type);
  const Pixel565* first;
  const Pixel565* second;
  const bool windowAtLeft = type == zipgfx::kGradientFromTopLeft || type == zipgfx::kGradientFromBottomRight;
  if (type == zipgfx::kGradientFromTopLeft || type == zipgfx::kGradientFromBottomLeft) {
    first = type == zipgfx::kGradientFromTopLeft ? ramps.a.data() : ramps.b.data();
    second = type == zipgfx::kGradientFromTopLeft ? ramps.b.data() : ramps.a.data();
  } else {
    first = type == zipgfx::kGradientFromBottomRight ? ramps.bMirror.data() : ramps.aMirror.data();
    second = type == zipgfx::kGradientFromBottomRight ? ramps.aMirror.data() : ramps.bMirror.data();
  }
  (void)mirrored;
  for (int i = 0; i < height; ++i) {
    const int k = zipgfx::ComputeRowShift(i, step, width);
    Pixel565* row = out + static_cast<std::size_t>(i) * width;
    for (int j = 0; j < width; ++j) {
      if (windowAtLeft) {
        const int at = j + k;
        row[j] = at < width ? first[at] : second[at - width];
      } else {
        row[j] = j >= k ? first[j - k] : second[width - k + j];
      }
    }
  }
}

void BuildDiagonal(benchmark::State& state, int type, bool reference) {
  Ramps ramps(kAreaWidth);
  const std::size_t area = std::size_t{kAreaWidth} * kAreaHeight;
  std::vector<Pixel565> built(area, 0), expected(area, 0);
  MakeMirrors(&ramps);
  ReferenceDiagonal(type, ramps, kAreaWidth, kAreaHeight, expected.data());
  zipgfx::BuildDiagonalRows(type, ramps.Spans(), kAreaWidth, kAreaHeight, {built.data(), built.size()}, kAreaWidth);
  if (built != expected) return state.SkipWithError("the row builder and the reference differ");

  for (auto _ : state) {
    // The mirrors are made once per area, so they count for the types that read them.
    if (IsMirrored(type)) MakeMirrors(&ramps);
    if (reference) {
      ReferenceDiagonal(type, ramps, kAreaWidth, kAreaHeight, built.data());
    } else {
      zipgfx::BuildDiagonalRows(type, ramps.Spans(), kAreaWidth, kAreaHeight, {built.data(), built.size()}, kAreaWidth);
    }
    benchmark::DoNotOptimize(built.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * area * sizeof(Pixel565)));
}

// memcpy of bytes from one buffer into another: what writing a result of that size
// costs (a bitmap of 2048 x 2048, a diagonal area).
void CopyBytes(benchmark::State& state, std::size_t bytes) {
  Bytes source(bytes, 0x5A), target(bytes, 0);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

}  // namespace

void RegisterPixelBenchmarks() {
  using benchmark::RegisterBenchmark;
  for (const BmpLayoutSpec& spec : kBmpLayouts) {
    RegisterBenchmark((std::string("bmp/convert_") + spec.name).c_str(), ConvertBmp, spec)
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark((std::string("bmp/memcpy_") + spec.name).c_str(), CopyBmpBytes, spec)
        ->Unit(benchmark::kMicrosecond);
  }
  RegisterBenchmark("bmp/memcpy_result", CopyBytes, std::size_t{kImageSide} * kImageSide * sizeof(Pixel565))
      ->Unit(benchmark::kMicrosecond);
  RegisterBenchmark("diagonal/memcpy_area", CopyBytes, std::size_t{kAreaWidth} * kAreaHeight * sizeof(Pixel565))
      ->Unit(benchmark::kMicrosecond);
  for (int type = zipgfx::kGradientFromTopLeft; type <= zipgfx::kGradientFromBottomRight; ++type) {
    const std::string suffix = std::to_string(type);
    RegisterBenchmark(("diagonal/rows_type" + suffix).c_str(), BuildDiagonal, type, false)
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark(("diagonal/per_pixel_type" + suffix).c_str(), BuildDiagonal, type, true)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace zipgfx_bench
