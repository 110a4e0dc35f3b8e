// Every allocation of an operation made to fail in turn: for n = 1, 2, ... the n-th
// allocation fails (once, and in a second round from the n-th on) until the operation
// runs without any failing. At each n the operation must give its null result, never
// a partial buffer or a wrong size; nothing it took may stay allocated, open or
// mapped; and afterwards, with failures off, the same handle and a fresh one both
// give the full result. Natively the bitmap's pixel memory, which GDI gives on
// Windows, is one more allocation, so "the bitmap cannot be made" is a failure point
// as well. Each operation prints how many failure points it has.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <dirent.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/unzip_bmp.h"
#include "bmp/bmp_convert.h"
#include "bmp/bmp_header.h"
#include "bmp/layout_bmps.h"
#include "faults/allocation_faults.h"
#include "support/archive_handle.h"
#include "support/bmp_builder.h"
#include "support/test_files.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;
using zipgfx_faults::ArmedRun;
using zipgfx_faults::FailureMode;

const char* Describe(FailureMode mode) { return mode == FailureMode::kOnce ? "n-th only" : "n-th and after"; }

// What an operation holds outside the heap: descriptors and mappings of the archive.
struct OpenResources {
  int descriptors = 0;
  int mappings = 0;
  bool operator==(const OpenResources& other) const {
    return descriptors == other.descriptors && mappings == other.mappings;
  }
};

OpenResources CountOpenResources(const std::string& absolutePath) {
  OpenResources counted;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder) != nullptr) ++counted.descriptors;
    closedir(folder);
  }
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(absolutePath) != std::string::npos) ++counted.mappings;
  }
  return counted;
}

std::string AbsolutePath(const TempFile& file) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(file.Path().c_str(), nullptr), &std::free);
  return resolved ? resolved.get() : file.Path();
}

// The heap, descriptors and mappings before a step, compared with those after it.
class Holdings {
 public:
  explicit Holdings(std::string path)
      : path_(std::move(path)), bytes_(zipgfx_faults::HeapBytesInUse()), resources_(CountOpenResources(path_)) {}
  void ExpectUnchanged(const std::string& where) const {
    EXPECT_EQ(zipgfx_faults::HeapBytesInUse(), bytes_) << where << ": heap bytes left behind";
    EXPECT_TRUE(CountOpenResources(path_) == resources_) << where << ": a descriptor or mapping left open";
  }

 private:
  std::string path_;
  std::size_t bytes_;
  OpenResources resources_;
};

// The leak checker is run on every step of operations with few failure points and on
// every 64th of the long ones (the heap and resource counts run on every step).
bool LeakCheckDue(long n) { return n < 256 || n % 64 == 0; }

// Drives one operation through every failure point. step(n, mode) runs it with the
// n-th allocation failing and checks what it gave; it returns the armed run. The
// result is the number of failure points: the allocations of the run that went
// through.
long ForEveryFailurePoint(const std::string& what, FailureMode mode,
                          const std::function<ArmedRun(long, FailureMode)>& step) {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  const int partsBefore = result->total_part_count();
  long points = 0;
  for (long n = 1;; ++n) {
    const ArmedRun run = step(n, mode);
    if (LeakCheckDue(n)) EXPECT_FALSE(zipgfx_faults::LeakCheckFindsLeaks()) << what << ", failure at " << n;
    if (result->total_part_count() != partsBefore) {
      ADD_FAILURE() << what << " (" << Describe(mode) << "): stopped at failure point " << n;
      return points;
    }
    if (run.failed == 0) {
      // The run that went through: every allocation it made passed the counting, and
      // each of them was made to fail on the way here.
      EXPECT_EQ(run.reachedAllocator, run.allocations) << what << ": allocations that bypass the fault injection";
      EXPECT_EQ(run.allocations, n - 1) << what << ": the operation allocates differently from run to run";
      points = run.allocations;
      break;
    }
  }
  EXPECT_FALSE(zipgfx_faults::LeakCheckFindsLeaks()) << what;
  std::printf("  %-52s %-15s %5ld failure points\n", what.c_str(), Describe(mode), points);
  return points;
}

const FailureMode kModes[] = {FailureMode::kOnce, FailureMode::kFromThen};

zipgfx::CUnzipBmp* ObjectOf(HZIPARCHIVE archive) { return reinterpret_cast<zipgfx::CUnzipBmp*>(archive); }

// ---------------------------------------------------------------- opening archives

struct OpenCase {
  std::string what;
  Bytes archive;
  std::size_t entries;                                 // keys in the index
  std::vector<std::pair<std::string, Bytes>> samples;  // entries that must extract
};

std::string IconName(int i) {
  char name[40];
  std::snprintf(name, sizeof name, "skin/images/icon-%04d.bmp", i);
  return name;
}

std::vector<OpenCase> OpenCases() {
  std::vector<OpenCase> cases;
  // An end record alone at offset 0 is never found; one byte before it makes an
  // archive without entries.
  cases.push_back({"empty archive", ZipBuilder().SetPrefix({0x00}, false).Build(), 0, {}});
  cases.push_back({"one entry",
                   ZipBuilder().Add("readme.txt", BytesOf("one entry")).Build(),
                   1,
                   {{"README.TXT", BytesOf("one entry")}}});
  {
    ZipBuilder builder;
    constexpr int kIcons = 3000;
    for (int i = 0; i < kIcons; ++i) builder.Add(IconName(i), BytesOf("icon " + std::to_string(i)));
    cases.push_back({"3000 entries",
                     builder.Build(),
                     kIcons,
                     {{IconName(0), BytesOf("icon 0")}, {IconName(2999), BytesOf("icon 2999")}}});
  }
  {
    // More entries than the end record counts: the ZIP64 end record gives them.
    ZipBuilder builder;
    constexpr int kEntries = 70000;
    for (int i = 0; i < kEntries; ++i) builder.Add(IconName(i), BytesOf("icon " + std::to_string(i)));
    cases.push_back({"70000 entries, ZIP64 end record",
                     builder.SetZip64End({}).Build(),
                     kEntries,
                     {{IconName(0), BytesOf("icon 0")}, {IconName(69999), BytesOf("icon 69999")}}});
  }
  {
    const std::string stored = "gr\x81sse.txt";  // "grüsse.txt" in code page 437
    const std::string utf8 =
        "gr\xC3\xBC\xC3\x9F"
        "e.txt";  // "grüße.txt"
    ZipEntrySpec named = Entry(stored, BytesOf("unicode path"));
    named.centralExtra = UnicodePathField(stored, utf8);
    ZipEntrySpec flagged = Entry("\xE6\x97\xA5\xE6\x9C\xAC/readme.txt", BytesOf("utf-8 flag"));  // "日本/readme.txt"
    flagged.flags = 0x0800;
    cases.push_back(
        {"Unicode Path field and UTF-8 name",
         ZipBuilder().Add(named).Add(flagged).Build(),
         2,
         {{utf8, BytesOf("unicode path")}, {"\xE6\x97\xA5\xE6\x9C\xAC/README.TXT", BytesOf("utf-8 flag")}}});
  }
  {
    // UTF-8 without the flag: each name also under its UTF-8 reading, four keys.
    const std::string german =
                          "gr\xC3\xBC\xC3\x9F"
                          "e.txt",
                      japanese = "\xE6\x97\xA5\xE6\x9C\xAC/readme.txt";
    cases.push_back({"UTF-8 names without the flag",
                     ZipBuilder().Add(german, BytesOf("german")).Add(japanese, BytesOf("japanese")).Build(),
                     4,
                     {{german, BytesOf("german")}, {japanese, BytesOf("japanese")}}});
  }
  return cases;
}

void ExpectFullyOpen(HZIPARCHIVE archive, const OpenCase& c, const std::string& where) {
  ASSERT_NE(archive, nullptr) << where;
  EXPECT_EQ(ObjectOf(archive)->GetNameIndex().Count(), c.entries) << where;
  for (const auto& [name, bytes] : c.samples) EXPECT_EQ(ExtractEntry(archive, name), bytes) << where << ": " << name;
}

TEST(AllocationFaults, OpeningAnArchiveFailsWholeAtEveryPoint) {
  for (const OpenCase& c : OpenCases()) {
    TempFile file(c.archive);
    const Wide path = file.WidePath();
    const std::string absolute = AbsolutePath(file);
    for (FailureMode mode : kModes) {
      ForEveryFailurePoint("open: " + c.what, mode, [&](long n, FailureMode m) {
        const std::string where = c.what + ", failure at " + std::to_string(n);
        const std::string whereFresh = where + ", fresh handle";
        const Holdings before(absolute);
        zipgfx_faults::Arm(n, m);
        HZIPARCHIVE archive = OpenZipFile(path.c_str());
        const ArmedRun run = zipgfx_faults::Disarm();
        if (run.failed == 0) {
          ExpectFullyOpen(archive, c, where);
        } else {
          EXPECT_EQ(archive, nullptr) << where << ": opened although an allocation failed";
        }
        CloseZipFile(archive);
        before.ExpectUnchanged(where);
        // A fresh handle gets the whole directory.
        HZIPARCHIVE fresh = OpenZipFile(path.c_str());
        ExpectFullyOpen(fresh, c, whereFresh);
        CloseZipFile(fresh);
        before.ExpectUnchanged(whereFresh);
        return run;
      });
    }
  }
}

// ---------------------------------------------------------------- extracting entries

struct ExtractCase {
  std::string name;
  Bytes data;
  std::uint16_t method;
};

std::vector<ExtractCase> ExtractCases() {
  return {
      {"stored-0.bin", {}, 0},
      {"stored-1.bin", BytesOf("x"), 0},
      {"stored-100.txt", MakeText(100, 2), 0},
      {"stored-40000.bin", MakeNoise(40000, 3), 0},
      {"deflated-1.txt", BytesOf("y"), 8},
      {"deflated-1000.txt", MakeText(1000, 4), 8},
      {"deflated-100000.txt", MakeText(100000, 5), 8},
      {"deflated-70000-noise.bin", MakeNoise(70000, 6), 8},
  };
}

// Every case's entry in one archive on disk.
struct CasesArchive {
  CasesArchive() : file(Build()), path(file.WidePath()), absolute(AbsolutePath(file)) {}
  static Bytes Build() {
    ZipBuilder builder;
    for (const ExtractCase& c : ExtractCases()) builder.Add(c.name, c.data, c.method);
    return builder.Build();
  }
  TempFile file;
  Wide path;
  std::string absolute;
};

TEST(AllocationFaults, ExtractingAnEntryGivesAllOrNothingAtEveryPoint) {
  const CasesArchive cases;
  const Wide& path = cases.path;
  const std::string& absolute = cases.absolute;
  for (const ExtractCase& c : ExtractCases()) {
    const Wide name = ToWide(c.name);
    for (FailureMode mode : kModes) {
      ForEveryFailurePoint("extract: " + c.name, mode, [&](long n, FailureMode m) {
        const std::string where = c.name + ", failure at " + std::to_string(n);
        const Holdings before(absolute);
        HZIPARCHIVE archive = OpenZipFile(path.c_str());
        EXPECT_NE(archive, nullptr) << where;
        DWORD size = 12345;
        zipgfx_faults::Arm(n, m);
        BYTE* buffer = UnzipFile(archive, name.c_str(), &size);
        const ArmedRun run = zipgfx_faults::Disarm();
        if (run.failed == 0) {
          EXPECT_NE(buffer, nullptr) << where;
        } else {
          EXPECT_EQ(buffer, nullptr) << where << ": a buffer although an allocation failed";
          // The read state, the decompressor of a deflated entry and the buffer are all
          // made before the size is set, so every allocation failure leaves it 0.
          EXPECT_EQ(size, 0u) << where;
        }
        if (buffer != nullptr) {
          EXPECT_EQ(size, c.data.size()) << where;
          EXPECT_EQ(Bytes(buffer, buffer + size), c.data) << where;
          CloseFile(buffer);
        }
        EXPECT_EQ(ExtractEntry(archive, c.name), c.data) << where << ", same handle";
        CloseZipFile(archive);
        HZIPARCHIVE fresh = OpenZipFile(path.c_str());
        EXPECT_EQ(ExtractEntry(fresh, c.name), c.data) << where << ", fresh handle";
        CloseZipFile(fresh);
        before.ExpectUnchanged(where);
        return run;
      });
    }
  }
}

// After a first deflated entry the archive keeps its decompressor: a later extraction
// has no point of its own for it, and fails as cleanly at the points it has.
TEST(AllocationFaults, ExtractingWithTheKeptDecompressorGivesAllOrNothingAtEveryPoint) {
  const CasesArchive cases;
  const Wide& path = cases.path;
  const std::string& absolute = cases.absolute;
  const ExtractCase first = ExtractCases()[5];  // deflated-1000.txt
  for (const ExtractCase& c : ExtractCases()) {
    if (c.method != 8) continue;
    const Wide name = ToWide(c.name);
    for (FailureMode mode : kModes) {
      const long points =
          ForEveryFailurePoint("extract after " + first.name + ": " + c.name, mode, [&](long n, FailureMode m) {
            const std::string where = c.name + " after " + first.name + ", failure at " + std::to_string(n);
            const Holdings before(absolute);
            HZIPARCHIVE archive = OpenZipFile(path.c_str());
            EXPECT_EQ(ExtractEntry(archive, first.name), first.data) << where;
            DWORD size = 12345;
            zipgfx_faults::Arm(n, m);
            BYTE* buffer = UnzipFile(archive, name.c_str(), &size);
            const ArmedRun run = zipgfx_faults::Disarm();
            if (run.failed == 0) {
              EXPECT_EQ(buffer != nullptr ? Bytes(buffer, buffer + size) : Bytes{1}, c.data) << where;
            } else {
              EXPECT_EQ(buffer, nullptr) << where << ": a buffer although an allocation failed";
              EXPECT_EQ(size, 0u) << where;
            }
            CloseFile(buffer);
            EXPECT_EQ(ExtractEntry(archive, c.name), c.data) << where << ", same handle";
            EXPECT_EQ(ExtractEntry(archive, first.name), first.data) << where << ", same handle";
            CloseZipFile(archive);
            before.ExpectUnchanged(where);
            return run;
          });
      // The folded name, the read state and the buffer.
      EXPECT_EQ(points, 3) << c.name;
    }
  }
}

// ---------------------------------------------------------------- loading bitmaps

// What UnzipBitmap gives, made the way it makes it but without GDI: the pixel memory
// that CreateDIBSection would give is an allocation of exactly the bitmap's size.
struct NativeBitmap {
  std::unique_ptr<zipgfx::Pixel565[]> pixels;  // null: no bitmap
  std::size_t count = 0;
  LONG width = 0;
  LONG height = 0;

  std::vector<zipgfx::Pixel565> Pixels() const {
    return pixels ? std::vector<zipgfx::Pixel565>(pixels.get(), pixels.get() + count) : std::vector<zipgfx::Pixel565>();
  }
};

// Value-initialised, as a new DIB section's memory is (no conversion relies on it).
std::unique_ptr<zipgfx::Pixel565[]> AllocateBitmap(std::size_t count) {
  return std::unique_ptr<zipgfx::Pixel565[]>(new (std::nothrow) zipgfx::Pixel565[count]());
}

NativeBitmap UnzipBitmapNatively(HZIPARCHIVE archive, const WCHAR* name, bool convert) {
  NativeBitmap result;
  zipgfx::CUnzipBmp* object = ObjectOf(archive);
  try {
    if (!object->LoadBmp(name, &result.width, &result.height)) return result;
    const zipgfx::ByteReader entry = object->KeptEntry();
    zipgfx::BmpHeader header;
    if (!convert) {
      // The raw path releases the kept entry however it ends.
      struct Release {
        zipgfx::CUnzipBmp* object;
        ~Release() { object->FreeBmp(); }
      } release{object};
      if (object->GetBmpBits() == nullptr ||
          ReadBmpHeader(entry, zipgfx::BmpPath::kRaw, &header) != zipgfx::BmpCheck::kOk) {
        result.width = result.height = 0;
        return result;
      }
      result.count = header.resultSize / sizeof(zipgfx::Pixel565);
      result.pixels = AllocateBitmap(result.count);
      if (result.pixels) FillRawBmpPixels(header, entry, {result.pixels.get(), result.count});
      return result;
    }
    if (object->GetBmpData() == nullptr ||
        ReadBmpHeader(entry, zipgfx::BmpPath::kConverted, &header) != zipgfx::BmpCheck::kOk) {
      result.width = result.height = 0;
      return result;
    }
    result.width = header.width;
    result.height = header.height;
    result.count = header.resultSize / sizeof(zipgfx::Pixel565);
    result.pixels = AllocateBitmap(result.count);
    if (result.pixels) ConvertBmpPixels(header, entry, {result.pixels.get(), result.count});
  } catch (...) {
    result = NativeBitmap{};
  }
  return result;
}

struct BitmapCase {
  std::string name;
  Bytes bmp;
};

Bytes MakeLayout(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression,
                 std::optional<std::array<std::uint32_t, 3>> masks) {
  BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitCount = bitCount;
  spec.compression = compression;
  spec.masks = masks;
  const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) * bitCount + 31) / 32 * 4;
  spec.rows = MakeNoise(rowSize * static_cast<std::uint32_t>(height < 0 ? -height : height), 7);
  return MakeBmp(spec);
}

// An entry of the table of layouts, by its name there.
Bytes LayoutEntry(const std::string& name) {
  for (const LayoutBmp& layout : LayoutBmps()) {
    if (layout.name == name) return layout.entry;
  }
  ADD_FAILURE() << "no layout " << name;
  return {};
}

std::vector<BitmapCase> BitmapCases() {
  using Masks = std::array<std::uint32_t, 3>;
  return {
      {"565-bitfields-5x3.bmp", MakeLayout(5, 3, 16, 3, Masks{0xF800, 0x07E0, 0x001F})},
      {"555-rgb-6x4.bmp", MakeLayout(6, 4, 16, 0, std::nullopt)},
      {"444-bitfields-7x2.bmp", MakeLayout(7, 2, 16, 3, Masks{0x0F00, 0x00F0, 0x000F})},
      {"rgb24-5x3.bmp", MakeLayout(5, 3, 24, 0, std::nullopt)},
      {"rgb24-negative-height-4x-3.bmp", MakeLayout(4, -3, 24, 0, std::nullopt)},
      {"565-negative-height-64x-48.bmp", MakeLayout(64, -48, 16, 3, Masks{0xF800, 0x07E0, 0x001F})},
      {"eight-bit-4x2.bmp", MakeLayout(4, 2, 8, 0, std::nullopt)},  // no colour table: black
      {"pal1-11x3.bmp", LayoutEntry("Pillow 1: 1-bit indices")},
      {"pal2-5x2.bmp", LayoutEntry("2-bit indices")},
      {"pal4-5x3.bmp", LayoutEntry("ImageMagick: 4-bit indices")},
      {"pal8-9x5.bmp", LayoutEntry("Pillow P: 8-bit indices")},
      {"rle8-9x5.bmp", LayoutEntry("ImageMagick bmp3: RLE8")},
      {"rle4-7x3.bmp", LayoutEntry("RLE4 runs, literal, delta, end of bitmap")},
      {"rgb32-5x3.bmp", LayoutEntry("Pillow RGBA: 32-bit BI_RGB")},
      {"fields32-2x1.bmp", LayoutEntry("32-bit bit fields 10-10-10")},
      {"alpha-fields16-2x1.bmp", LayoutEntry("16-bit alpha bit fields 4-4-4-4")},
      {"os2-core-pal8-9x5.bmp", LayoutEntry("ImageMagick bmp2: OS/2 1.x header, 8-bit")},
      {"os2-short-pal8-3x1.bmp", LayoutEntry("OS/2 2.x 16-byte header, 8-bit")},
  };
}

TEST(AllocationFaults, LoadingABitmapGivesAllOrNothingAtEveryPoint) {
  ZipBuilder builder;
  for (const BitmapCase& c : BitmapCases()) {
    builder.Add("stored/" + c.name, c.bmp, 0);
    builder.Add("deflated/" + c.name, c.bmp, 8);
  }
  TempFile file(builder.Build());
  const Wide path = file.WidePath();
  const std::string absolute = AbsolutePath(file);
  for (const BitmapCase& c : BitmapCases()) {
    for (const char* folder : {"stored/", "deflated/"}) {
      const Wide name = ToWide(folder + c.name);
      for (bool convert : {false, true}) {
        const std::string what = std::string(convert ? "bitmap, converted: " : "bitmap, raw: ") + folder + c.name;
        // The result with nothing failing, and how many allocations it takes.
        HZIPARCHIVE reference = OpenZipFile(path.c_str());
        ASSERT_NE(reference, nullptr);
        zipgfx_faults::Arm(0, FailureMode::kOnce);
        const NativeBitmap expected = UnzipBitmapNatively(reference, name.c_str(), convert);
        const long allocations = zipgfx_faults::Disarm().allocations;
        CloseZipFile(reference);
        const bool made = expected.pixels != nullptr;
        auto expectSame = [&](const NativeBitmap& got, const std::string& where) {
          EXPECT_EQ(got.pixels != nullptr, made) << where;
          EXPECT_EQ(got.width, expected.width) << where;
          EXPECT_EQ(got.height, expected.height) << where;
          EXPECT_EQ(got.Pixels(), expected.Pixels()) << where;
        };
        for (FailureMode mode : kModes) {
          ForEveryFailurePoint(what, mode, [&](long n, FailureMode m) {
            const std::string where = what + ", failure at " + std::to_string(n);
            const Holdings before(absolute);
            HZIPARCHIVE archive = OpenZipFile(path.c_str());
            EXPECT_NE(archive, nullptr) << where;
            zipgfx_faults::Arm(n, m);
            NativeBitmap got = UnzipBitmapNatively(archive, name.c_str(), convert);
            const ArmedRun run = zipgfx_faults::Disarm();
            if (run.failed == 0) {
              expectSame(got, where);
            } else {
              EXPECT_EQ(got.pixels, nullptr) << where << ": a bitmap although an allocation failed";
              // The last allocation is the bitmap's memory. Only when the bitmap itself
              // cannot be made do width and height hold the file's values; every earlier
              // failure gives 0.
              const bool bitmapFailed = made && n == allocations;
              EXPECT_EQ(got.width, bitmapFailed ? expected.width : 0) << where;
              EXPECT_EQ(got.height, bitmapFailed ? expected.height : 0) << where;
            }
            got = NativeBitmap{};
            expectSame(UnzipBitmapNatively(archive, name.c_str(), convert), where + ", same handle");
            CloseZipFile(archive);
            HZIPARCHIVE fresh = OpenZipFile(path.c_str());
            expectSame(UnzipBitmapNatively(fresh, name.c_str(), convert), where + ", fresh handle");
            CloseZipFile(fresh);
            before.ExpectUnchanged(where);
            return run;
          });
        }
      }
    }
  }
}

// The inflate buffer is kept from one deflated BMP entry to the next: a smaller entry
// reuses it and has no point of its own for it, a larger one grows it. At every point
// the load fails whole, and the next loads on the same handle, of either entry, work.
TEST(AllocationFaults, LoadingABitmapIntoTheKeptInflateBufferGivesAllOrNothingAtEveryPoint) {
  const Bytes small = MakeLayout(5, 3, 24, 0, std::nullopt);
  const Bytes large = MakeLayout(64, -48, 16, 3, std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F});
  TempFile file(ZipBuilder().Add("small.bmp", small, 8).Add("large.bmp", large, 8).Build());
  const Wide path = file.WidePath();
  const std::string absolute = AbsolutePath(file);
  struct Case {
    const char* first;
    const char* then;
    long points;  // the folded name, the read state, the buffer when it grows, the bitmap
  } const kCases[] = {{"large.bmp", "small.bmp", 3}, {"small.bmp", "large.bmp", 4}};
  for (const Case& c : kCases) {
    const Wide first = ToWide(c.first), then = ToWide(c.then);
    HZIPARCHIVE reference = OpenZipFile(path.c_str());
    const NativeBitmap expectedFirst = UnzipBitmapNatively(reference, first.c_str(), true);
    const NativeBitmap expected = UnzipBitmapNatively(reference, then.c_str(), true);
    CloseZipFile(reference);
    ASSERT_NE(expected.pixels, nullptr);
    const std::string what = std::string("bitmap ") + c.then + " after " + c.first;
    for (FailureMode mode : kModes) {
      const long points = ForEveryFailurePoint(what, mode, [&](long n, FailureMode m) {
        const std::string where = what + ", failure at " + std::to_string(n);
        const Holdings before(absolute);
        HZIPARCHIVE archive = OpenZipFile(path.c_str());
        EXPECT_EQ(UnzipBitmapNatively(archive, first.c_str(), true).Pixels(), expectedFirst.Pixels()) << where;
        zipgfx_faults::Arm(n, m);
        NativeBitmap got = UnzipBitmapNatively(archive, then.c_str(), true);
        const ArmedRun run = zipgfx_faults::Disarm();
        if (run.failed == 0) {
          EXPECT_EQ(got.Pixels(), expected.Pixels()) << where;
        } else {
          EXPECT_EQ(got.pixels, nullptr) << where << ": a bitmap although an allocation failed";
        }
        got = NativeBitmap{};
        EXPECT_EQ(UnzipBitmapNatively(archive, then.c_str(), true).Pixels(), expected.Pixels()) << where << ", again";
        EXPECT_EQ(UnzipBitmapNatively(archive, first.c_str(), true).Pixels(), expectedFirst.Pixels())
            << where << ", the first again";
        CloseZipFile(archive);
        before.ExpectUnchanged(where);
        return run;
      });
      EXPECT_EQ(points, c.points) << what;
    }
  }
}

}  // namespace
