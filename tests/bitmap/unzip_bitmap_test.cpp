// UnzipBitmap and CloseBitmap as a host uses them, through zipgfx.dll: the pixel
// words of both paths read back from the DIB sections, the picture's orientation
// read through GetDIBits, drawing onto a 5-6-5 target, and every refusal.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bmp/layout_bmps.h"
#include "bmp/lying_bmps.h"
#include "support/bmp_builder.h"
#include "support/dib_surface.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

constexpr BOOL kRawPath = FALSE;
constexpr BOOL kConvertedPath = TRUE;

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

void ExpectWords(const Words& actual, const Words& expected, int width, const std::string& name) {
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Hex(actual[i]), Hex(expected[i])) << name << ": pixel (" << i % width << ", " << i / width << ")";
  }
}

Bytes ToolBitmap(const std::string& name) { return ReadFileBytes(FixturePath("bitmap/" + name)); }

// A 5-6-5 DIB section's memory, in memory order, with its size.
struct SectionWords {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  Words words;
};

SectionWords ReadSection(HBITMAP bitmap) {
  SectionWords result;
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return result;
  result.width = section.dsBm.bmWidth;
  result.height = section.dsBm.bmHeight < 0 ? -section.dsBm.bmHeight : section.dsBm.bmHeight;
  result.bitCount = section.dsBm.bmBitsPixel;
  const auto* bits = static_cast<const std::uint16_t*>(section.dsBm.bmBits);
  const std::size_t count = static_cast<std::size_t>(section.dsBm.bmWidthBytes) / 2 * result.height;
  result.words.assign(bits, bits + count);
  return result;
}

// The picture as the graphics system sees it, top row first, as 5-6-5 words.
Words ReadPicture(HBITMAP bitmap, int width, int height) {
  DibInfo info = TopDownDibInfo(width, height, 16);
  Words words(static_cast<std::size_t>(width) * height, 0xDEAD);
  HDC dc = CreateCompatibleDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, height, words.data(), info.Get(), DIB_RGB_COLORS);
  DeleteDC(dc);
  EXPECT_EQ(rows, height) << "GetDIBits";
  return words;
}

// A top-down 5-6-5 target with the bitmap copied onto it by BitBlt from a memory
// context, as the drawing exports do; its words, top row first.
Words DrawOnto565Target(HBITMAP bitmap, int width, int height) {
  DibSurface target(width, height, DibSurface::k565);
  EXPECT_TRUE(target.IsValid());
  if (!target.IsValid()) return {};
  HDC sourceDc = CreateCompatibleDC(target.Dc());
  HGDIOBJ oldSource = SelectObject(sourceDc, bitmap);
  EXPECT_NE(oldSource, nullptr) << "the bitmap can be selected into a memory context";
  EXPECT_TRUE(BitBlt(target.Dc(), 0, 0, width, height, sourceDc, 0, 0, SRCCOPY));
  Words result;
  for (std::uint32_t pixel : target.Pixels()) result.push_back(static_cast<std::uint16_t>(pixel));
  SelectObject(sourceDc, oldSource);
  DeleteDC(sourceDc);
  return result;
}

// An archive on disk, open for the test's lifetime.
class Archive {
 public:
  explicit Archive(const Bytes& zip) : file_(zip), handle_(OpenZipFile(file_.WidePath().c_str())) {}
  ~Archive() { Close(); }
  HZIPARCHIVE Get() const { return handle_; }
  void Close() {
    if (handle_ != nullptr) CloseZipFile(handle_);
    handle_ = nullptr;
  }

 private:
  TempFile file_;
  HZIPARCHIVE handle_;
};

struct Loaded {
  HBITMAP bitmap = nullptr;
  LONG width = -1;
  LONG height = -1;
};

Loaded Load(HZIPARCHIVE archive, const std::string& name, BOOL convert) {
  Loaded loaded;
  loaded.bitmap = UnzipBitmap(archive, ToWide(name).c_str(), &loaded.width, &loaded.height, convert);
  return loaded;
}

// A bitmap owned by the test.
struct OwnedBitmap {
  explicit OwnedBitmap(HBITMAP bitmap) : handle(bitmap) {}
  ~OwnedBitmap() {
    if (handle != nullptr) CloseBitmap(handle);
  }
  HBITMAP handle;
};

Words StoredWords(const Bytes& file, std::size_t offset, std::size_t count) {
  Words words;
  for (std::size_t i = 0; i < count; ++i) words.push_back(Get16(file, offset + 2 * i));
  return words;
}

// Expected result of a 24-bit file of the 5 x 3 source: first stored (bottom) row on
// top, the sixth column repeating the fifth.
Words PackedSource() {
  const Bytes ppm = ToolBitmap("source_5x3.ppm");
  const std::size_t start = std::string("P6\n5 3\n255\n").size();
  Words expected;
  for (int row = 2; row >= 0; --row) {
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t* p = &ppm[start + 3 * (row * 5 + x)];
      expected.push_back(static_cast<std::uint16_t>((p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3));
    }
    expected.push_back(expected.back());
  }
  return expected;
}

Words Widen555(const Words& stored) {
  Words widened;
  for (std::uint16_t w : stored)
    widened.push_back(static_cast<std::uint16_t>((w >> 10 & 31) << 11 | (w >> 5 & 31) << 6 | (w & 31)));
  return widened;
}

// Loads an entry on one path and checks the size, the section's memory, the picture
// and a drawing of it against the expected words (top row first).
void ExpectBitmap(HZIPARCHIVE archive, const std::string& name, BOOL convert, LONG width, LONG height,
                  const Words& memory, const Words& picture, const std::string& label) {
  SCOPED_TRACE(label);
  const Loaded loaded = Load(archive, name, convert);
  OwnedBitmap owned(loaded.bitmap);
  ASSERT_NE(loaded.bitmap, nullptr);
  EXPECT_EQ(loaded.width, width);
  EXPECT_EQ(loaded.height, height);
  const int evenWidth = (width + 1) / 2 * 2;
  const int rows = height < 0 ? -height : height;
  const SectionWords section = ReadSection(loaded.bitmap);
  EXPECT_EQ(section.width, evenWidth);
  EXPECT_EQ(section.height, rows);
  EXPECT_EQ(section.bitCount, 16);
  ExpectWords(section.words, memory, evenWidth, label + " memory");
  ExpectWords(ReadPicture(loaded.bitmap, evenWidth, rows), picture, evenWidth, label + " picture");
  ExpectWords(DrawOnto565Target(loaded.bitmap, evenWidth, rows), picture, evenWidth, label + " drawn");
}

const Words kStored565 = {0x19EF, 0xC638, 0x0000, 0xF7DE, 0x5585, 0x0000,  //
                          0x79F8, 0x08E5, 0xFBE0, 0x001E, 0x64BE, 0x0000,  //
                          0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x0000};

TEST(UnzipBitmap, ToolBitmapsFromAZipfileArchiveOnBothPaths) {
  Archive archive(ToolBitmap("tool_bitmaps.zip"));
  ASSERT_NE(archive.Get(), nullptr);
  const Bytes im565 = ToolBitmap("im_rgb565_5x3.bmp");
  const Bytes im555 = ToolBitmap("im_rgb555_5x3.bmp");
  ASSERT_EQ(StoredWords(im565, 138, 18), kStored565);
  const Words stored555 = StoredWords(im555, 138, 18);

  for (BOOL path : {kConvertedPath, kRawPath}) {
    const std::string label = path ? "converted " : "raw ";
    ExpectBitmap(archive.Get(), "Images/im_rgb565_5x3.bmp", path, 5, 3, kStored565, kStored565, label + "565");
    for (const char* file : {"im_rgb24_5x3.bmp", "im_bmp3_rgb24_5x3.bmp", "pil_rgb24_5x3.bmp"}) {
      ExpectBitmap(archive.Get(), std::string("images/") + file, path, 5, 3, PackedSource(), PackedSource(),
                   label + file);
    }
  }
  ExpectBitmap(archive.Get(), "Images/im_rgb555_5x3.bmp", kConvertedPath, 5, 3, Widen555(stored555),
               Widen555(stored555), "converted 555");
  // The raw path hands the stored words over unconverted.
  ExpectBitmap(archive.Get(), "Images/im_rgb555_5x3.bmp", kRawPath, 5, 3, stored555, stored555, "raw 555");
}

class ByteBuiltBitmaps : public ::testing::Test {
 protected:
  static Bytes Width3() { return Make565(3, 2, {{0x1111, 0x2222, 0x3333, 0xABCD}, {0x4444, 0x5555, 0x6666, 0x0F0F}}); }
  static Bytes White555() {
    BmpSpec spec;
    spec.width = 2;
    spec.rows = Rows16({{0x7FFF, 0x7FFF}});
    return MakeBmp(spec);
  }
  static Bytes Example24() {
    BmpSpec spec;
    spec.width = 1;
    spec.height = 2;
    spec.bitCount = 24;
    spec.rows = Rows24({{{0x10, 0x20, 0x30}}, {{0xFF, 0xFF, 0xFF}}});
    return MakeBmp(spec);
  }
  static Bytes Masks444() {
    BmpSpec spec;
    spec.width = 2;
    spec.compression = 3;
    spec.masks = std::array<std::uint32_t, 3>{0x0F00, 0x00F0, 0x000F};
    spec.rows = Rows16({{0x0FFF, 0x0800}});
    return MakeBmp(spec);
  }
  static Bytes Unconverted(std::uint16_t bitCount, std::uint32_t compression) {
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bitCount = bitCount;
    spec.compression = compression;
    if (compression == 3) spec.masks = std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    spec.rows = Bytes(2048, 0x77);
    return MakeBmp(spec);
  }
  static Bytes ThreeRows(std::int32_t height) {
    return Make565(2, height, {{0xF800, 0xF800}, {0x07E0, 0x07E0}, {0x001F, 0x001F}});
  }
  static Bytes SizeImage(std::uint32_t sizeImage) {
    Bytes bytes = ThreeRows(3);
    Patch32(&bytes, kSizeImageAt, sizeImage);
    return bytes;
  }

  void SetUp() override {
    ZipBuilder builder;
    builder.Add("width3.bmp", Width3())
        .Add("white555.bmp", White555(), 8)
        .Add("example24.bmp", Example24())
        .Add("masks444.bmp", Masks444())
        .Add("eight.bmp", Unconverted(8, 0))
        .Add("thirtytwo.bmp", Unconverted(32, 0))
        .Add("thirtytwo_fields.bmp", Unconverted(32, 3))
        .Add("up.bmp", ThreeRows(3))
        .Add("down.bmp", ThreeRows(-3))
        .Add("size0.bmp", SizeImage(0))
        .Add("size4.bmp", SizeImage(4));
    archive_ = std::make_unique<Archive>(builder.Build());
    ASSERT_NE(archive_->Get(), nullptr);
  }

  std::unique_ptr<Archive> archive_;
};

TEST_F(ByteBuiltBitmaps, Width3GivesAFourWideBitmapWithThePaddingPixel) {
  const Words words = {0x1111, 0x2222, 0x3333, 0xABCD, 0x4444, 0x5555, 0x6666, 0x0F0F};
  ExpectBitmap(archive_->Get(), "width3.bmp", kConvertedPath, 3, 2, words, words, "converted");
  ExpectBitmap(archive_->Get(), "width3.bmp", kRawPath, 3, 2, words, words, "raw");
}

TEST_F(ByteBuiltBitmaps, White555LosesOnlyGreensLowBit) {
  ExpectBitmap(archive_->Get(), "white555.bmp", kConvertedPath, 2, 1, {0xFFDF, 0xFFDF}, {0xFFDF, 0xFFDF}, "converted");
}

TEST_F(ByteBuiltBitmaps, The24BitExampleIsRed6Green8Blue2OnBothPaths) {
  const std::uint16_t example = 6 << 11 | 8 << 5 | 2;
  const Words words = {example, example, 0xFFFF, 0xFFFF};
  ExpectBitmap(archive_->Get(), "example24.bmp", kConvertedPath, 1, 2, words, words, "converted");
  ExpectBitmap(archive_->Get(), "example24.bmp", kRawPath, 1, 2, words, words, "raw");
}

TEST_F(ByteBuiltBitmaps, FourFourFourMasksAreWidenedConvertedAndHandedOverRaw) {
  ExpectBitmap(archive_->Get(), "masks444.bmp", kConvertedPath, 2, 1, {0xF79E, 0x8000}, {0xF79E, 0x8000}, "converted");
  // The raw path hands 16-bit rows of any masks over as they are stored.
  ExpectBitmap(archive_->Get(), "masks444.bmp", kRawPath, 2, 1, {0x0FFF, 0x0800}, {0x0FFF, 0x0800}, "raw");
}

// 8-bit indices without a colour table are black; 32-bit rows are packed, with bit
// fields or without. The raw path has no rows to hand over, so it makes no bitmap;
// the sizes are the file's, as for a bitmap that cannot be created.
TEST_F(ByteBuiltBitmaps, EightAndThirtyTwoBitsAreConvertedAndNothingRaw) {
  struct Case {
    const char* name;
    std::uint16_t pixel;  // every pixel: no colours, or blue, green and red 0x77
  } const kCases[] = {{"eight.bmp", 0x0000}, {"thirtytwo.bmp", 0x73AE}, {"thirtytwo_fields.bmp", 0x73AE}};
  for (const Case& c : kCases) {
    ExpectBitmap(archive_->Get(), c.name, kConvertedPath, 3, 2, Words(8, c.pixel), Words(8, c.pixel), c.name);
    const Loaded raw = Load(archive_->Get(), c.name, kRawPath);
    EXPECT_EQ(raw.bitmap, nullptr) << c.name;
    EXPECT_EQ(raw.width, 3) << c.name;
    EXPECT_EQ(raw.height, 2) << c.name;
  }
}

TEST_F(ByteBuiltBitmaps, PositiveHeightsPutTheFirstRowOnTopNegativeOnesAtTheBottom) {
  const Words stored = {0xF800, 0xF800, 0x07E0, 0x07E0, 0x001F, 0x001F};
  const Words upsideDown = {0x001F, 0x001F, 0x07E0, 0x07E0, 0xF800, 0xF800};
  ExpectBitmap(archive_->Get(), "up.bmp", kConvertedPath, 2, 3, stored, stored, "converted, positive");
  ExpectBitmap(archive_->Get(), "up.bmp", kRawPath, 2, 3, stored, stored, "raw, positive");
  // Memory holds the rows as stored; the section is bottom-up, so the picture is flipped.
  ExpectBitmap(archive_->Get(), "down.bmp", kConvertedPath, 2, -3, stored, upsideDown, "converted, negative");
  const Loaded raw = Load(archive_->Get(), "down.bmp", kRawPath);
  EXPECT_EQ(raw.bitmap, nullptr);
  EXPECT_EQ(raw.width, 2);
  EXPECT_EQ(raw.height, -3);
}

TEST_F(ByteBuiltBitmaps, SizeImageZeroCopiesEveryRowAndASmallerOneOnlyItsBytes) {
  const Words stored = {0xF800, 0xF800, 0x07E0, 0x07E0, 0x001F, 0x001F};
  ExpectBitmap(archive_->Get(), "size0.bmp", kConvertedPath, 2, 3, stored, stored, "biSizeImage 0");
  const Words part = {0xF800, 0xF800, 0, 0, 0, 0};
  ExpectBitmap(archive_->Get(), "size4.bmp", kConvertedPath, 2, 3, part, part, "biSizeImage 4");
  // The raw path takes the rows the height asks for.
  ExpectBitmap(archive_->Get(), "size4.bmp", kRawPath, 2, 3, stored, stored, "raw");
}

TEST_F(ByteBuiltBitmaps, OnlyTheFlagsLowByteChoosesThePath) {
  const Loaded high = Load(archive_->Get(), "down.bmp", 0x100);  // low byte 0: raw, which refuses it
  EXPECT_EQ(high.bitmap, nullptr);
  const Loaded low = Load(archive_->Get(), "white555.bmp", 0x101);
  OwnedBitmap owned(low.bitmap);
  ASSERT_NE(low.bitmap, nullptr);
  EXPECT_EQ(ReadSection(low.bitmap).words, (Words{0xFFDF, 0xFFDF}));
}

// Stored entries are converted where they lie in the archive, deflated ones from the
// buffer the archive keeps; the bitmaps are copies all the same.
TEST(UnzipBitmap, BitmapsOutliveTheirArchive) {
  const Bytes bmp = Make565(2, 1, {{0x1234, 0x5678}});
  Archive archive(ZipBuilder().Add("a.bmp", bmp, 0).Add("b.bmp", bmp, 8).Build());
  ASSERT_NE(archive.Get(), nullptr);
  const Loaded converted = Load(archive.Get(), "a.bmp", kConvertedPath);
  const Loaded raw = Load(archive.Get(), "a.bmp", kRawPath);
  const Loaded deflated = Load(archive.Get(), "b.bmp", kConvertedPath);
  const Loaded deflatedRaw = Load(archive.Get(), "b.bmp", kRawPath);
  archive.Close();
  ASSERT_NE(converted.bitmap, nullptr);
  ASSERT_NE(raw.bitmap, nullptr);
  ASSERT_NE(deflated.bitmap, nullptr);
  ASSERT_NE(deflatedRaw.bitmap, nullptr);
  for (HBITMAP bitmap : {converted.bitmap, raw.bitmap, deflated.bitmap, deflatedRaw.bitmap}) {
    EXPECT_EQ(ReadSection(bitmap).words, (Words{0x1234, 0x5678}));
    EXPECT_EQ(DrawOnto565Target(bitmap, 2, 1), (Words{0x1234, 0x5678}));
    EXPECT_TRUE(CloseBitmap(bitmap));
  }
}

// The CRC-32 is checked before any bitmap is made, on both paths, for a stored entry
// (whose bytes are converted where they lie in the archive) as for a deflated one; a
// damaged stream gives null too. The next loads, stored and deflated, give the right
// pixels: nothing of a failed load stays behind.
TEST(UnzipBitmap, WrongCrcsAndDamagedStreamsGiveNullAndTheNextLoadsWork) {
  const Bytes bmp = Make565(2, 1, {{0x1234, 0x5678}});
  const Bytes larger = Make565(64, 2, {std::vector<std::uint16_t>(64, 0x0F0F), std::vector<std::uint16_t>(64, 0xF0F0)});
  ZipEntrySpec damaged = Entry("damaged.bmp", larger, 8);
  damaged.payload = DeflateRaw(larger);
  const Bytes noise = MakeNoise(damaged.payload->size() / 2, 4);
  std::copy(noise.begin(), noise.end(), damaged.payload->end() - static_cast<std::ptrdiff_t>(noise.size()));
  ZipLayout layout;
  Bytes bytes = ZipBuilder()
                    .Add("stored-bad-crc.bmp", bmp, 0)
                    .Add("deflated-bad-crc.bmp", bmp, 8)
                    .Add(damaged)
                    .Add("stored.bmp", bmp, 0)
                    .Add("deflated.bmp", bmp, 8)
                    .Build(&layout);
  for (std::size_t i = 0; i < 2; ++i) {
    Patch32(&bytes, layout.localHeaderOffsets[i] + kLocalCrc, Crc32Of(bmp) ^ 1);
    Patch32(&bytes, layout.centralHeaderOffsets[i] + kCentralCrc, Crc32Of(bmp) ^ 1);
  }
  Archive archive(bytes);
  ASSERT_NE(archive.Get(), nullptr);
  for (const char* failing : {"stored-bad-crc.bmp", "deflated-bad-crc.bmp", "damaged.bmp"}) {
    for (BOOL path : {kConvertedPath, kRawPath}) {
      const Loaded loaded = Load(archive.Get(), failing, path);
      OwnedBitmap owned(loaded.bitmap);
      EXPECT_EQ(loaded.bitmap, nullptr) << failing << ", path " << path;
      EXPECT_EQ(loaded.width, 0) << failing;
      EXPECT_EQ(loaded.height, 0) << failing;
      for (const char* good : {"stored.bmp", "deflated.bmp"}) {
        const Loaded next = Load(archive.Get(), good, path);
        OwnedBitmap ownedNext(next.bitmap);
        ASSERT_NE(next.bitmap, nullptr) << good << " after " << failing;
        EXPECT_EQ(ReadSection(next.bitmap).words, (Words{0x1234, 0x5678})) << good << " after " << failing;
      }
    }
  }
}

TEST(UnzipBitmap, NullFailedOrMissingGiveNullAndZeroSizes) {
  LONG width = 7, height = 7;
  EXPECT_EQ(UnzipBitmap(nullptr, L"a.bmp", &width, &height, TRUE), nullptr);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  TempFile notAnArchive(BytesOf("no archive here"));
  const HZIPARCHIVE failed = OpenZipFile(notAnArchive.WidePath().c_str());
  ASSERT_EQ(failed, nullptr);
  width = height = 7;
  EXPECT_EQ(UnzipBitmap(failed, L"a.bmp", &width, &height, FALSE), nullptr);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);

  Archive archive(ZipBuilder().Add("text.bmp", BytesOf(std::string(100, 'x'))).Build());
  for (const wchar_t* name : {L"missing.bmp", L"text.bmp", static_cast<const wchar_t*>(nullptr)}) {
    for (BOOL path : {kConvertedPath, kRawPath}) {
      width = height = 7;
      EXPECT_EQ(UnzipBitmap(archive.Get(), name, &width, &height, path), nullptr);
      EXPECT_EQ(width, 0);
      EXPECT_EQ(height, 0);
    }
  }
}

// The one row that the raw path refuses after a sound header (a negative height)
// keeps the file's sizes; see NullResultsKeepTheFilesSizesUnlessTheHeaderIsRefused.
TEST(UnzipBitmap, LyingEntriesGiveNullAndZeroSizesAndLeaveTheArchiveUsable) {
  const std::vector<LyingBmp> lying = LyingBmps();
  ZipBuilder builder;
  builder.Add("good.bmp", Make565(2, 1, {{0x1234, 0x5678}}));
  for (std::size_t i = 0; i < lying.size(); ++i) builder.Add("lying" + std::to_string(i) + ".bmp", lying[i].entry);
  Archive archive(builder.Build());
  ASSERT_NE(archive.Get(), nullptr);
  for (std::size_t i = 0; i < lying.size(); ++i) {
    const LyingBmp& c = lying[i];
    if (c.reason == zipgfx::BmpCheck::kOk) continue;
    const Loaded loaded = Load(archive.Get(), "lying" + std::to_string(i) + ".bmp", c.raw ? kRawPath : kConvertedPath);
    OwnedBitmap owned(loaded.bitmap);
    const bool soundHeader = c.reason == zipgfx::BmpCheck::kNegativeHeight;
    EXPECT_EQ(loaded.bitmap, nullptr) << c.name;
    EXPECT_EQ(loaded.width, soundHeader ? static_cast<LONG>(Get32(c.entry, kWidthAt)) : 0) << c.name;
    EXPECT_EQ(loaded.height, soundHeader ? static_cast<LONG>(Get32(c.entry, kHeightAt)) : 0) << c.name;
    for (BOOL path : {kConvertedPath, kRawPath}) {
      const Loaded good = Load(archive.Get(), "good.bmp", path);
      OwnedBitmap ownedGood(good.bitmap);
      ASSERT_NE(good.bitmap, nullptr) << "after " << c.name;
      EXPECT_EQ(ReadSection(good.bitmap).words, (Words{0x1234, 0x5678})) << "after " << c.name;
    }
  }
}

// What a null result leaves in width and height once the entry has loaded. When the
// header checks out but no bitmap can be made of it, the sizes are the file's: the
// raw path takes only 16-bit and 24-bit BI_RGB rows, and no negative height; the
// converted path has no conversion for some layouts (64-bit rows, JPEG or PNG data);
// and a bitmap may be too large to create (BitmapTooLargeToCreateKeepsTheFilesSizes).
// An entry whose header does not check out reports 0 for both, on either path.
TEST(UnzipBitmap, NullResultsKeepTheFilesSizesUnlessTheHeaderIsRefused) {
  BmpSpec eight;
  eight.width = 3;
  eight.height = 2;
  eight.bitCount = 8;
  eight.rows = Bytes(1024 + 8, 0x11);
  BmpSpec fields24 = eight;
  fields24.bitCount = 24;
  fields24.compression = 3;
  fields24.masks = std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
  fields24.rows = Bytes(24, 0x11);
  BmpSpec sixtyFour = eight;
  sixtyFour.bitCount = 64;
  BmpSpec topDownRuns = eight;
  topDownRuns.height = -2;
  topDownRuns.compression = 1;
  topDownRuns.rows = {0x00, 0x01};
  struct Case {
    const char* name;
    Bytes entry;
    BOOL path;
    LONG width;
    LONG height;
  };
  const Case cases[] = {
      {"8-bit rows, raw", MakeBmp(eight), kRawPath, 3, 2},
      {"24-bit bit fields, raw", MakeBmp(fields24), kRawPath, 3, 2},
      {"negative height, raw", Make565(2, -3, {{1, 2}, {3, 4}, {5, 6}}), kRawPath, 2, -3},
      {"negative height, odd width, raw", Good16(5, -1), kRawPath, 5, -1},
      {"rows missing, raw", Truncated(Good16(), 54 + 4), kRawPath, 0, 0},
      {"rows missing, converted", Truncated(Good16(), 54 + 4), kConvertedPath, 0, 0},
      {"negative width, raw", Patched32(Good16(), kWidthAt, 0xFFFFFFFE), kRawPath, 0, 0},
      {"64-bit rows, converted", MakeBmp(sixtyFour), kConvertedPath, 3, 2},
      {"run lengths with a negative height, converted", MakeBmp(topDownRuns), kConvertedPath, 0, 0},
  };
  ZipBuilder builder;
  for (const Case& c : cases) builder.Add(std::string(c.name) + ".bmp", c.entry);
  Archive archive(builder.Build());
  ASSERT_NE(archive.Get(), nullptr);
  for (const Case& c : cases) {
    const Loaded loaded = Load(archive.Get(), std::string(c.name) + ".bmp", c.path);
    OwnedBitmap owned(loaded.bitmap);
    EXPECT_EQ(loaded.bitmap, nullptr) << c.name;
    EXPECT_EQ(loaded.width, c.width) << c.name;
    EXPECT_EQ(loaded.height, c.height) << c.name;
  }
}

// A run-length entry needs no more than its end-of-bitmap code, so it can ask for a
// 2 GiB bitmap. A 32-bit process cannot have one: the null result then keeps the
// file's width and height. Where the section can be made, it is the right size.
TEST(UnzipBitmap, BitmapTooLargeToCreateKeepsTheFilesSizes) {
  BmpSpec spec;
  spec.width = 0xC000;
  spec.height = 0x5000;
  spec.bitCount = 8;
  spec.compression = 1;
  spec.rows = {0x00, 0x01};
  Archive archive(ZipBuilder().Add("huge.bmp", MakeBmp(spec)).Build());
  const Loaded loaded = Load(archive.Get(), "huge.bmp", kConvertedPath);
  OwnedBitmap owned(loaded.bitmap);
  EXPECT_EQ(loaded.width, 0xC000);
  EXPECT_EQ(loaded.height, 0x5000);
  if (sizeof(void*) == 4) {
    EXPECT_EQ(loaded.bitmap, nullptr);
  }
  if (loaded.bitmap != nullptr) {
    BITMAP info{};
    ASSERT_EQ(GetObjectW(loaded.bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 0xC000);
    EXPECT_EQ(info.bmHeight < 0 ? -info.bmHeight : info.bmHeight, 0x5000);
  }
}

// The picture the graphics system shows of a bitmap's memory: the section is
// top-down for a positive file height and bottom-up for a negative one.
Words PictureOf(const Words& memory, LONG width, LONG height) {
  if (height > 0) return memory;
  const std::size_t evenWidth = static_cast<std::size_t>(width + 1) / 2 * 2;
  Words picture;
  for (std::size_t row = memory.size() / evenWidth; row-- > 0;) {
    picture.insert(picture.end(), memory.begin() + static_cast<std::ptrdiff_t>(row * evenWidth),
                   memory.begin() + static_cast<std::ptrdiff_t>((row + 1) * evenWidth));
  }
  return picture;
}

// Every layout of the table through the exports, from one archive: the section's
// memory, the picture and a drawing of it on both paths (the raw path refuses all
// but 16- and 24-bit rows, and then keeps the file's sizes).
TEST(UnzipBitmap, EveryLayoutGivesItsExactPixelsThroughTheExports) {
  const std::vector<LayoutBmp> layouts = LayoutBmps();
  ZipBuilder builder;
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    builder.Add("layout" + std::to_string(i) + ".bmp", layouts[i].entry, 8);
  }
  Archive archive(builder.Build());
  ASSERT_NE(archive.Get(), nullptr);
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    const LayoutBmp& c = layouts[i];
    const std::string name = "layout" + std::to_string(i) + ".bmp";
    ExpectBitmap(archive.Get(), name, kConvertedPath, c.width, c.height, c.pixels,
                 PictureOf(c.pixels, c.width, c.height), c.name);
    if (!c.raw.empty()) {
      ExpectBitmap(archive.Get(), name, kRawPath, c.width, c.height, c.raw, c.raw, c.name + " raw");
      continue;
    }
    const Loaded raw = Load(archive.Get(), name, kRawPath);
    EXPECT_EQ(raw.bitmap, nullptr) << c.name;
    EXPECT_EQ(raw.width, c.width) << c.name;
    EXPECT_EQ(raw.height, c.height) << c.name;
  }
}

TEST(UnzipBitmap, LyingFilesOfTheNewLayoutsGiveWhatTheyHoldOrNull) {
  const std::vector<LyingLayoutBmp> lying = LyingLayoutBmps();
  ZipBuilder builder;
  for (std::size_t i = 0; i < lying.size(); ++i) builder.Add("lying" + std::to_string(i) + ".bmp", lying[i].entry);
  Archive archive(builder.Build());
  ASSERT_NE(archive.Get(), nullptr);
  for (std::size_t i = 0; i < lying.size(); ++i) {
    const LyingLayoutBmp& c = lying[i];
    const std::string name = "lying" + std::to_string(i) + ".bmp";
    if (c.reason == zipgfx::BmpCheck::kOk) {
      ExpectBitmap(archive.Get(), name, kConvertedPath, c.width, c.height, c.pixels,
                   PictureOf(c.pixels, c.width, c.height), c.name);
      continue;
    }
    const Loaded loaded = Load(archive.Get(), name, kConvertedPath);
    OwnedBitmap owned(loaded.bitmap);
    const bool keeps = RefusalKeepsFileSizes(c.reason);
    EXPECT_EQ(loaded.bitmap, nullptr) << c.name;
    EXPECT_EQ(loaded.width, keeps ? c.width : 0) << c.name;
    EXPECT_EQ(loaded.height, keeps ? c.height : 0) << c.name;
  }
}

// A key colour meets the bitmap's 5-6-5 pixels, not the file's colours: magenta and a
// near magenta of a palette both become 0xF81F, which widens (each field's top bits
// repeated below it) to RGB(255, 0, 255), the colour GetPixel reports for it; that
// key leaves both out. Wine reduces a key to 5-6-5 by keeping its top bits, so the
// near magenta's own colour, and RGB(248, 0, 248), match the same pixel; a colour
// whose top bits differ does not.
TEST(UnzipBitmap, KeyColoursMeetTheConvertedPixels) {
  BmpSpec spec;
  spec.width = 2;
  spec.bitCount = 8;
  spec.colors = ColorTable({{0xFF, 0x00, 0xFF}, {0xFA, 0x02, 0xFA}});
  spec.rows = IndexRows({{0, 1}}, 8);
  Archive archive(ZipBuilder().Add("magenta.bmp", MakeBmp(spec)).Build());
  const Loaded loaded = Load(archive.Get(), "magenta.bmp", kConvertedPath);
  OwnedBitmap owned(loaded.bitmap);
  ASSERT_NE(loaded.bitmap, nullptr);
  ASSERT_EQ(ReadSection(loaded.bitmap).words, (Words{0xF81F, 0xF81F}));
  struct Case {
    const char* name;
    COLORREF key;
    Words drawn;  // on a target filled with 0x1234
  } const kCases[] = {{"RGB(255, 0, 255)", RGB(255, 0, 255), {0x1234, 0x1234}},
                      {"RGB(250, 2, 250)", RGB(250, 2, 250), {0x1234, 0x1234}},
                      {"RGB(248, 0, 248)", RGB(248, 0, 248), {0x1234, 0x1234}},
                      {"RGB(240, 0, 240)", RGB(240, 0, 240), {0xF81F, 0xF81F}}};
  for (const Case& c : kCases) {
    DibSurface target(2, 1, DibSurface::k565);
    ASSERT_TRUE(target.IsValid());
    target.FillWith(0x1234);
    DrawImageTransparentEx(loaded.bitmap, target.Dc(), 0, 0, 2, 1, c.key);
    Words drawn;
    for (std::uint32_t pixel : target.Pixels()) drawn.push_back(static_cast<std::uint16_t>(pixel));
    ExpectWords(drawn, c.drawn, 2, c.name);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, loaded.bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 255));
  SelectObject(dc, previous);
  DeleteDC(dc);
}

TEST(CloseBitmap, DeletesOnceAndRefusesNull) {
  Archive archive(ZipBuilder().Add("a.bmp", Make565(2, 1, {{1, 2}})).Build());
  const Loaded loaded = Load(archive.Get(), "a.bmp", kConvertedPath);
  ASSERT_NE(loaded.bitmap, nullptr);
  EXPECT_TRUE(CloseBitmap(loaded.bitmap));
  DIBSECTION section{};
  EXPECT_EQ(GetObjectW(loaded.bitmap, sizeof section, &section), 0) << "deleted";
  EXPECT_FALSE(CloseBitmap(nullptr));
}

}  // namespace
