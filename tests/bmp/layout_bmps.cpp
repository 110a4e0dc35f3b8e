#include "bmp/layout_bmps.h"

#include <cctype>
#include <cstddef>

#include "support/bmp_builder.h"
#include "support/zip_builder.h"

namespace zipgfx_test {

using zipgfx::BmpCheck;

namespace {

std::uint16_t Pack(const Bgr& color) {
  return static_cast<std::uint16_t>((color.red & 0xF8) << 8 | (color.green & 0xFC) << 3 | color.blue >> 3);
}

// The colours of the byte-built files, and their 5-6-5 pixels.
constexpr Bgr kRed{0, 0, 0xFF}, kGreen{0, 0xFF, 0}, kBlue{0xFF, 0, 0}, kWhite{0xFF, 0xFF, 0xFF};
constexpr Bgr kGray{0x80, 0x80, 0x80}, kOdd{0x13, 0x57, 0x9B}, kBlack{0, 0, 0};
constexpr std::uint16_t R = 0xF800, G = 0x07E0, B = 0x001F, W = 0xFFFF, K = 0x0000;
constexpr std::uint16_t Y = 0x8410;  // kGray
constexpr std::uint16_t O = 0x9AA2;  // kOdd: red 0x9B, green 0x57 and blue 0x13 cut to 5, 6 and 5 bits

// A tool's source picture (binary PPM or PGM, or plain PBM), top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Bgr> pixels;
};

Picture ReadPicture(const std::string& name) {
  const Bytes file = ReadFileBytes(FixturePath("bitmap/" + name));
  std::size_t at = 0;
  auto token = [&file, &at] {
    while (at < file.size() && std::isspace(file[at]) != 0) ++at;
    std::string text;
    while (at < file.size() && std::isspace(file[at]) == 0) text += static_cast<char>(file[at++]);
    return text;
  };
  const std::string kind = token();
  Picture picture;
  picture.width = std::stoi(token());
  picture.height = std::stoi(token());
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  if (kind == "P1") {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t level = token() == "1" ? 0 : 0xFF;  // 1 is black
      picture.pixels.push_back({level, level, level});
    }
    return picture;
  }
  token();  // the maximum value, 255
  ++at;     // the one white-space byte before the samples
  for (std::size_t i = 0; i < count; ++i) {
    if (kind == "P5") {
      const std::uint8_t level = file[at++];
      picture.pixels.push_back({level, level, level});
    } else {
      picture.pixels.push_back({file[at + 2], file[at + 1], file[at]});
      at += 3;
    }
  }
  return picture;
}

// What a tool's bottom-up file of the picture gives: the first stored row, the
// picture's bottom one, on top, and an odd width's extra column repeating the last.
Words FromPicture(const std::string& name) {
  const Picture picture = ReadPicture(name);
  Words pixels;
  for (int row = picture.height - 1; row >= 0; --row) {
    for (int x = 0; x < picture.width; ++x) pixels.push_back(Pack(picture.pixels[row * picture.width + x]));
    if (picture.width % 2 != 0) pixels.push_back(pixels.back());
  }
  return pixels;
}

// A tool's file: only its 24-bit rows are handed over raw, packed as when converted.
LayoutBmp ToolFile(const std::string& name, const char* file, const char* source, bool raw = false) {
  const Picture picture = ReadPicture(source);
  const Words pixels = FromPicture(source);
  return {name,          ReadFileBytes(FixturePath(std::string("bitmap/") + file)),
          picture.width, picture.height,
          pixels,        raw ? pixels : Words()};
}

BmpSpec Indexed(std::int32_t width, std::int32_t height, std::uint16_t bitCount, const std::vector<Bgr>& colors,
                const std::vector<std::vector<std::uint8_t>>& rows) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = bitCount;
  spec.colors = ColorTable(colors);
  spec.rows = IndexRows(rows, bitCount, 0xA5);
  return spec;
}

// A run-length file: the stream as written, and the colour table.
BmpSpec RunLengths(std::int32_t width, std::int32_t height, std::uint16_t bitCount, const std::vector<Bgr>& colors,
                   const Bytes& stream) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = bitCount;
  spec.compression = bitCount == 8 ? 1 : 2;
  spec.colors = ColorTable(colors);
  spec.clrUsed = static_cast<std::uint32_t>(colors.size());
  spec.rows = stream;
  return spec;
}

BmpSpec Masked32(std::int32_t width, std::array<std::uint32_t, 3> masks, std::uint32_t compression,
                 const std::vector<std::uint32_t>& values) {
  BmpSpec spec;
  spec.width = width;
  spec.bitCount = 32;
  spec.compression = compression;
  spec.masks = masks;
  spec.rows = Rows32({values});
  return spec;
}

// One row of 16-bit values under masks.
BmpSpec Masked16(std::array<std::uint32_t, 3> masks, std::uint32_t compression, const Words& values) {
  BmpSpec spec;
  spec.width = static_cast<std::int32_t>(values.size());
  spec.compression = compression;
  spec.masks = masks;
  spec.rows = Rows16({values});
  return spec;
}

LayoutBmp Built(const std::string& name, const BmpSpec& spec, const Words& pixels, const Words& raw = {}) {
  return {name, MakeBmp(spec), spec.width, spec.height, pixels, raw};
}

// The width and height an entry's info header stores.
void StoredSize(const Bytes& entry, std::int32_t* width, std::int32_t* height) {
  if (Get32(entry, kInfoSizeAt) == 12) {
    *width = Get16(entry, kWidthAt);
    *height = Get16(entry, kWidthAt + 2);
  } else {
    *width = static_cast<std::int32_t>(Get32(entry, kWidthAt));
    *height = static_cast<std::int32_t>(Get32(entry, kHeightAt));
  }
}

}  // namespace

std::vector<LayoutBmp> LayoutBmps() {
  std::vector<LayoutBmp> cases = {
      ToolFile("Pillow P: 8-bit indices", "pil_p_9x5.bmp", "source_9x5.ppm"),
      ToolFile("Pillow L: 8-bit gray indices", "pil_l_9x5.bmp", "source_gray_9x5.pgm"),
      ToolFile("Pillow 1: 1-bit indices", "pil_1_11x3.bmp", "source_bw_11x3.pbm"),
      ToolFile("Pillow RGBA: 32-bit BI_RGB", "pil_rgba_5x3.bmp", "source_5x3.ppm"),
      ToolFile("ImageMagick bmp3: RLE8", "im_rle8_9x5.bmp", "source_9x5.ppm"),
      ToolFile("ImageMagick bmp: RLE8 after a 124-byte header", "im_v5_rle8_9x5.bmp", "source_9x5.ppm"),
      ToolFile("ImageMagick -compress None: 8-bit indices", "im_pal8_9x5.bmp", "source_9x5.ppm"),
      ToolFile("ImageMagick: 4-bit indices", "im_pal4_5x3.bmp", "source_5x3.ppm"),
      ToolFile("ImageMagick: 1-bit indices", "im_pal1_11x3.bmp", "source_bw_11x3.pbm"),
      ToolFile("ImageMagick with alpha: 32-bit bit fields", "im_alpha32_5x3.bmp", "source_5x3.ppm"),
      ToolFile("ImageMagick bmp2: OS/2 1.x header, 24-bit", "im_os2_rgb24_5x3.bmp", "source_5x3.ppm", true),
      ToolFile("ImageMagick bmp2: OS/2 1.x header, 8-bit", "im_os2_pal8_9x5.bmp", "source_9x5.ppm"),
      ToolFile("ImageMagick bmp2: OS/2 1.x header, 4-bit", "im_os2_pal4_5x3.bmp", "source_5x3.ppm"),
  };

  {
    // The OS/2 1.x header with 1-bit rows: a table of two three-byte entries.
    BmpSpec spec = Indexed(3, 2, 1, {}, {{0, 1, 1}, {1, 0, 0}});
    spec.infoSize = 12;
    spec.colors = ColorTable({kBlack, kWhite}, true);
    cases.push_back(Built("OS/2 1.x header, 1-bit", spec, {K, W, W, W, W, K, K, K}));
    // Its rows are BI_RGB rows of any bit count: 2-bit indices, 16-bit rows of 5-5-5
    // and 32-bit rows of blue, green, red and an unused byte as well.
    BmpSpec twoBit = Indexed(3, 1, 2, {}, {{3, 0, 2}});
    twoBit.infoSize = 12;
    twoBit.colors = ColorTable({kRed, kGreen, kBlue, kWhite}, true);
    cases.push_back(Built("OS/2 1.x header, 2-bit", twoBit, {W, R, B, B}));
    BmpSpec sixteen;
    sixteen.width = 2;
    sixteen.infoSize = 12;
    sixteen.rows = Rows16({{0x7C00, 0x03FF}});
    cases.push_back(Built("OS/2 1.x header, 16-bit", sixteen, {R, 0x07DF}, {0x7C00, 0x03FF}));
    BmpSpec thirtyTwo;
    thirtyTwo.width = 2;
    thirtyTwo.bitCount = 32;
    thirtyTwo.infoSize = 12;
    thirtyTwo.rows = Rows32({{0x80FF0000, 0x0000FF00}});
    cases.push_back(Built("OS/2 1.x header, 32-bit", thirtyTwo, {R, G}));
  }
  // 2-bit rows: four pixels a byte, the leftmost in the top two bits.
  cases.push_back(Built("2-bit indices",
                        Indexed(5, 2, 2, {kRed, kGreen, kBlue, kWhite}, {{0, 1, 2, 3, 0}, {3, 3, 2, 1, 1}}),
                        {R, G, B, W, R, R, W, W, B, G, G, G}));
  // A negative height: the first stored row still comes first in memory.
  cases.push_back(Built("1-bit, top-down, width 9",
                        Indexed(9, -2, 1, {kBlue, kWhite}, {{1, 0, 1, 1, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1}}),
                        {W, B, W, W, B, B, B, W, W, W, B, B, B, B, B, B, B, B, W, W}));
  {
    // biClrUsed 3: indices 3 to 15 have no colour.
    BmpSpec spec = Indexed(4, 1, 4, {kRed, kGreen, kBlue}, {{0, 2, 3, 15}});
    spec.clrUsed = 3;
    cases.push_back(Built("4-bit, short colour table", spec, {R, B, K, K}));
  }
  {
    // biClrUsed 5 for 1-bit rows means 2; the rows follow all five entries.
    BmpSpec spec = Indexed(3, 1, 1, {kGreen, kRed, kWhite, kWhite, kWhite}, {{1, 0, 1}});
    spec.clrUsed = 5;
    cases.push_back(Built("1-bit, long colour table", spec, {R, G, R, R}));
  }
  {
    // With bfOffBits 0 the rows follow the table that biClrUsed declares.
    BmpSpec spec = Indexed(5, 1, 8, {kOdd, kGray}, {{1, 0, 0, 1, 1}});
    spec.clrUsed = 2;
    LayoutBmp built = Built("8-bit, bfOffBits 0", spec, {Y, O, O, Y, Y, Y});
    Patch32(&built.entry, kOffBitsAt, 0);
    cases.push_back(built);
  }
  {
    // biClrUsed beyond what 8 bits index declares all 256 entries, and bfOffBits 0
    // puts the rows after them.
    std::vector<Bgr> colors(256, kBlack);
    colors[1] = kRed;
    colors[255] = kBlue;
    BmpSpec spec = Indexed(2, 1, 8, colors, {{1, 255}});
    spec.clrUsed = 0xFFFFFFFF;
    LayoutBmp built = Built("8-bit, biClrUsed 2^32-1, bfOffBits 0", spec, {R, B});
    Patch32(&built.entry, kOffBitsAt, 0);
    cases.push_back(built);
  }
  // RLE4: runs alternate the two indices of their byte; a literal of 5 takes 3 bytes
  // and a byte of padding; a delta of (3, 1) skips the rest of row 1 and the start of
  // row 2, which stay black.
  cases.push_back(Built("RLE4 runs, literal, delta, end of bitmap",
                        RunLengths(7, 3, 4, {kRed, kGreen, kBlue, kWhite},
                                   {0x02, 0x30,                          // run of 2: W R
                                    0x00, 0x05, 0x12, 0x30, 0x10, 0x00,  // literal: G B W R G, padded
                                    0x00, 0x00,                          // end of line
                                    0x00, 0x02, 0x03, 0x01,              // delta: 3 right, 1 up
                                    0x04, 0x22,                          // run of 4: B
                                    0x00, 0x01}),                        // end of bitmap
                        {W, R, G, B, W, R, G, G, K, K, K, K, K, K, K, K, K, K, K, B, B, B, B, B}));
  // A literal of 3 RLE4 pixels takes 2 bytes, which need no padding byte.
  cases.push_back(Built("RLE4 literal of 3, then a run",
                        RunLengths(4, 1, 4, {kBlack, kRed, kGreen, kBlue, kWhite},
                                   {0x00, 0x03, 0x12, 0x30,  // literal: R G B
                                    0x01, 0x44,              // run of 1: W
                                    0x00, 0x01}),            // end of bitmap
                        {R, G, B, W}));
  cases.push_back(Built("RLE8 runs, odd literal, early end of line, delta, end of bitmap",
                        RunLengths(6, 4, 8, {kRed, kGreen, kBlue, kWhite, kOdd},
                                   {0x03, 0x00,                          // run of 3: R
                                    0x00, 0x03, 0x01, 0x02, 0x04, 0x00,  // literal: G B O, padded
                                    0x00, 0x00,                          // end of line
                                    0x02, 0x03,                          // run of 2: W
                                    0x00, 0x00,                          // early end of line
                                    0x00, 0x02, 0x02, 0x01,              // delta: 2 right, 1 up
                                    0x02, 0x04,                          // run of 2: O
                                    0x00, 0x01}),                        // end of bitmap
                        {R, R, R, G, B, O, W, W, K, K, K, K, K, K, K, K, K, K, K, K, O, O, K, K}));
  // 10-bit channels keep their top 8 bits; the two bits above the masks are alpha.
  cases.push_back(Built("32-bit bit fields 10-10-10",
                        Masked32(2, {0x3FF00000, 0x000FFC00, 0x000003FF}, 3, {0xFFF00200, 0x00055400}),
                        {0xF810, 0x02A0}));
  cases.push_back(Built("32-bit bit fields 4-4-4", Masked32(3, {0x0F00, 0x00F0, 0x000F}, 3, {0x0FFF, 0x0800, 0x0001}),
                        {0xF79E, 0x8000, 0x0002, 0x0002}));
  {
    // BI_ALPHABITFIELDS after a 40-byte header: four masks, then the rows at 70.
    BmpSpec spec = Masked32(2, {0x000000FF, 0x0000FF00, 0x00FF0000}, 6, {0x80FF0000, 0x7F000080});
    spec.alphaMask = 0xFF000000;
    cases.push_back(Built("32-bit alpha bit fields", spec, {B, 0x8000}));
    BmpSpec sixteen = Masked16({0x0F00, 0x00F0, 0x000F}, 6, {0xFFFF, 0x0800});
    sixteen.alphaMask = 0xF000;
    cases.push_back(Built("16-bit alpha bit fields 4-4-4-4", sixteen, {0xF79E, 0x8000}, {0xFFFF, 0x0800}));
  }
  {
    // A 52-byte header holds the three masks and no alpha mask, whatever the
    // compression: the rows follow it at 66.
    BmpSpec v2 = Masked16({0xF800, 0x07E0, 0x001F}, 6, {0xF800, 0x001F});
    v2.infoSize = 52;
    cases.push_back(Built("16-bit alpha bit fields after a 52-byte header", v2, {R, B}, {R, B}));
    // The masks follow a short OS/2 2.x header: at 34 after a 20-byte one, in an entry
    // of 50 bytes.
    BmpSpec os2 = Masked16({0x0F00, 0x00F0, 0x000F}, 3, {0x0FFF, 0x0800});
    os2.infoSize = 20;
    cases.push_back(
        Built("16-bit bit fields after a 20-byte OS/2 2.x header", os2, {0xF79E, 0x8000}, {0x0FFF, 0x0800}));
  }
  {
    BmpSpec spec;
    spec.width = 3;
    spec.bitCount = 32;
    spec.rows = Rows32({{0xFF302010, 0x00FFFFFF, 0x80000000}});  // the top bytes are ignored
    cases.push_back(Built("32-bit BI_RGB, width 3", spec, {0x3102, W, K, K}));
  }
  {
    // A 16-byte OS/2 2.x header stops after the bit count: BI_RGB, and biClrUsed 0
    // declares 256 colours, of which the two before bfOffBits are there.
    BmpSpec spec = Indexed(3, 1, 8, {kGreen, kWhite}, {{1, 0, 1}});
    spec.infoSize = 16;
    cases.push_back(Built("OS/2 2.x 16-byte header, 8-bit", spec, {W, G, W, W}));
    BmpSpec longer = Indexed(3, 1, 4, {kRed, kGreen}, {{1, 0, 1}});
    longer.infoSize = 64;
    longer.clrUsed = 2;
    cases.push_back(Built("OS/2 2.x 64-byte header, 4-bit", longer, {G, R, G, G}));
  }
  {
    // No header has 0 bytes: the 40-byte one is read, and its rows follow it, as this
    // library read files before it read biSize and bfOffBits.
    BmpSpec spec;
    spec.width = 2;
    spec.infoSize = 0;
    spec.rows = Rows16({{0x7C00, 0x001F}});
    LayoutBmp built = Built("16-bit, biSize 0 and bfOffBits 0", spec, {R, B}, {0x7C00, B});
    Patch32(&built.entry, kOffBitsAt, 0);
    cases.push_back(built);
  }
  {
    // A colour table between a 40-byte header and 16- or 24-bit rows: bfOffBits says
    // where the rows are.
    BmpSpec spec;
    spec.width = 2;
    spec.clrUsed = 2;
    spec.colors = ColorTable({kRed, kGreen});
    spec.rows = Rows16({{0x7FFF, 0x001F}});
    cases.push_back(Built("16-bit with a colour table", spec, {0xFFDF, B}, {0x7FFF, B}));
    BmpSpec packed;
    packed.width = 1;
    packed.bitCount = 24;
    packed.clrUsed = 4;
    packed.colors = ColorTable({kRed, kGreen, kBlue, kWhite});
    packed.rows = Rows24({{{0x10, 0x20, 0x30}}});
    cases.push_back(Built("24-bit with a colour table", packed, {0x3102, 0x3102}, {0x3102, 0x3102}));
  }
  return cases;
}

std::vector<LyingLayoutBmp> LyingLayoutBmps() {
  std::vector<LyingLayoutBmp> cases;
  auto refused = [&cases](const std::string& name, const Bytes& entry, BmpCheck reason) {
    LyingLayoutBmp lying{name, entry, reason, {}, 0, 0};
    StoredSize(entry, &lying.width, &lying.height);
    cases.push_back(lying);
  };
  auto loadsEntry = [&cases, &refused](const std::string& name, const Bytes& entry, const Words& pixels) {
    refused(name, entry, BmpCheck::kOk);
    cases.back().pixels = pixels;
  };
  auto loads = [&loadsEntry](const std::string& name, const BmpSpec& spec, const Words& pixels) {
    loadsEntry(name, MakeBmp(spec), pixels);
  };
  {
    // biClrUsed 16, but bfOffBits leaves room for two entries.
    BmpSpec spec = Indexed(4, 1, 8, {kRed, kGreen}, {{0, 1, 2, 15}});
    spec.clrUsed = 16;
    loads("colour table longer than the space before the rows", spec, {R, G, K, K});
    spec.clrUsed = 2;
    spec.rows = IndexRows({{1, 200, 2, 0}}, 8);
    loads("index past the colour table", spec, {G, K, K, R});
  }
  loads("RLE8 run past the row's end",
        RunLengths(3, 2, 8, {kRed, kGreen, kBlue}, {0x05, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x02, 0x00, 0x01}),
        {R, R, R, R, B, B, K, K});
  loads("RLE8 literal past the row's end",
        RunLengths(2, 2, 8, {kRed, kGreen, kBlue}, {0x00, 0x03, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01}),
        {R, G, K, K});
  loads("RLE8 delta past the picture",
        RunLengths(2, 2, 8, {kRed, kGreen}, {0x01, 0x00, 0x00, 0x02, 0x00, 0x05, 0x01, 0x01, 0x00, 0x01}),
        {R, K, K, K});
  loads("RLE8 stream cut short", RunLengths(2, 2, 8, {kRed, kGreen}, {0x02, 0x01, 0x00, 0x00, 0x01}), {G, G, K, K});
  loads("RLE8 literal past the entry", RunLengths(4, 1, 8, {kRed, kGreen}, {0x00, 0x04, 0x00, 0x01}), {R, G, K, K});
  {
    // Found by the fuzzer: the place in the stream went past its end, and the vector
    // runs of a row wide enough for them then read past the entry.
    Words pixels(40, K);
    pixels[0] = R;
    pixels[1] = G;
    pixels[2] = B;
    loads("RLE8 literal without its padding byte at the entry's end",
          RunLengths(40, 1, 8, {kRed, kGreen, kBlue}, {0x00, 0x03, 0x00, 0x01, 0x02}), pixels);
  }
  {
    // The entry ends where its colour table does and bfOffBits lies past it: the rows
    // begin at the entry's end, with nothing to decode.
    Bytes noStream = MakeBmp(RunLengths(2, 1, 8, {kRed, kGreen}, {}));
    Patch32(&noStream, kOffBitsAt, 0xFFFF);
    loadsEntry("RLE8 entry ending with its colour table, bfOffBits past it", noStream, {K, K});
  }
  loads("RLE4 delta past the entry", RunLengths(2, 1, 4, {kRed, kGreen}, {0x02, 0x01, 0x00, 0x02, 0x01}), {R, G});
  {
    // The stream ends with its own code; a biSizeImage beyond it is not needed.
    BmpSpec spec = RunLengths(2, 1, 8, {kRed}, {0x02, 0x00, 0x00, 0x01});
    spec.sizeImage = 1000;
    loads("RLE8 biSizeImage past the stream", spec, {R, R});
    spec.height = -1;
    refused("RLE8 with a negative height", MakeBmp(spec), BmpCheck::kTopDownRunLengths);
  }
  {
    BmpSpec spec = Indexed(4, 2, 8, {kRed}, {{0, 0, 0, 0}});
    refused("8-bit rows missing", MakeBmp(spec), BmpCheck::kRowsMissing);
    // bfOffBits 0 puts the rows after the 256 entries declared: past the end.
    spec.rows = IndexRows({{0, 0, 0, 0}, {0, 0, 0, 0}}, 8);
    Bytes noOffset = MakeBmp(spec);
    Patch32(&noOffset, kOffBitsAt, 0);
    refused("colour table past the entry and bfOffBits 0", noOffset, BmpCheck::kColorTablePastEnd);
  }
  {
    BmpSpec core = Indexed(2, 1, 8, {kRed}, {{0, 0}});
    core.infoSize = 12;
    core.colors = ColorTable({kRed}, true);
    Bytes cut = MakeBmp(core);
    cut.resize(25);
    refused("OS/2 1.x header cut short", cut, BmpCheck::kTooShort);
    BmpSpec os2 = Indexed(2, 1, 8, {kRed}, {{0, 0}});
    os2.infoSize = 32;
    Bytes shortCut = MakeBmp(os2);
    shortCut.resize(14 + 31);
    refused("OS/2 2.x header cut short", shortCut, BmpCheck::kTooShort);
  }
  {
    BmpSpec sixteen;
    sixteen.width = 2;
    sixteen.compression = 6;
    sixteen.masks = std::array<std::uint32_t, 3>{0x0F00, 0x00F0, 0x000F};
    Bytes threeMasks = MakeBmp(sixteen);  // 66 bytes: the fourth mask is missing
    refused("alpha bit fields without their fourth mask", threeMasks, BmpCheck::kMasksMissing);
  }
  {
    BmpSpec spec;
    spec.width = 2;
    spec.bitCount = 64;
    spec.rows = Bytes(16, 0x40);
    refused("64-bit rows", MakeBmp(spec), BmpCheck::kNotConverted);
    spec.bitCount = 0;
    spec.compression = 4;
    spec.rows = BytesOf("\xFF\xD8\xFF\xE0 JPEG data");
    refused("JPEG data", MakeBmp(spec), BmpCheck::kNotConverted);
    spec.compression = 5;
    spec.rows = BytesOf("\x89PNG\r\n\x1A\n PNG data");
    refused("PNG data", MakeBmp(spec), BmpCheck::kNotConverted);
    spec.bitCount = 8;
    spec.compression = 2;
    spec.rows = {0x02, 0x00, 0x00, 0x01};
    refused("RLE4 stream of 8-bit indices", MakeBmp(spec), BmpCheck::kNotConverted);
  }
  refused("ImageMagick bmp3 5-6-5 without its masks", ReadFileBytes(FixturePath("bitmap/im_bmp3_rgb565_5x3.bmp")),
          BmpCheck::kRowsMissing);
  return cases;
}

bool RefusalKeepsFileSizes(BmpCheck reason) { return reason == BmpCheck::kNotConverted; }

}  // namespace zipgfx_test
