// The floor of a bitmap is what no loader can avoid: a 5-6-5 DIB section of the
// result's size filled by memcpy from a warm buffer, and for a deflated entry also
// libdeflate's one call into a warm buffer with one decompressor kept, and the CRC-32
// of what it gave. The CRC-32 is the library's own, the fastest at hand (twice as fast
// as libdeflate 1.14's where VPCLMULQDQ is there). Every side releases what it made,
// as a host does.
#include "wine_loading.h"

#include <libdeflate.h>
#include <windows.h>
#include <zipgfx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/entry_crc.h"
#include "skin_pictures.h"
#include "support/zip_builder.h"
#include "wine_timing_support.h"

namespace zipgfx_bench {
namespace {

// One BMP entry as the archive holds it, with what its floor needs.
struct BmpEntry {
  std::string name;
  std::wstring wideName;
  std::string layout;
  Bytes bmp;
  Bytes stream;  // the deflate stream of a deflated entry, as the archive holds it
  bool deflated = false;
  std::uint32_t crc = 0;
  LONG evenWidth = 0;
  LONG height = 0;
  std::size_t resultBytes = 0;  // the bitmap's memory
};

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

BmpEntry MakeEntry(const std::string& name, Bytes bmp, bool deflated, std::uint32_t width, std::uint32_t height) {
  BmpEntry entry;
  entry.name = name;
  entry.wideName = Widen(name);
  entry.stream = deflated ? zipgfx_test::DeflateRaw(bmp) : Bytes();
  entry.crc = zipgfx_test::Crc32Of(bmp);
  entry.bmp = std::move(bmp);
  entry.deflated = deflated;
  entry.evenWidth = static_cast<LONG>((width + 1) & ~1u);
  entry.height = static_cast<LONG>(height);
  entry.resultBytes = static_cast<std::size_t>(entry.evenWidth) * height * 2;
  return entry;
}

bool WriteArchive(const wchar_t* path, const std::vector<BmpEntry>& entries) {
  zipgfx_test::ZipBuilder builder;
  for (const BmpEntry& entry : entries) {
    zipgfx_test::ZipEntrySpec spec = zipgfx_test::Entry(entry.name, entry.bmp, entry.deflated ? 8 : 0);
    if (entry.deflated) spec.payload = entry.stream;
    builder.Add(spec);
  }
  return WriteFileBytes(path, builder.Build());
}

// The floors of a set of entries, with what they keep across calls: the decompressor,
// the buffer it inflates into and the result's pixels, all warm.
class Floor {
 public:
  explicit Floor(const std::vector<BmpEntry>& entries) : decompressor_(libdeflate_alloc_decompressor()) {
    std::size_t entryBytes = 0, resultBytes = 0;
    for (const BmpEntry& entry : entries) {
      entryBytes = std::max(entryBytes, entry.bmp.size());
      resultBytes = std::max(resultBytes, entry.resultBytes);
    }
    inflated_.assign(entryBytes, 0);
    pixels_.assign(resultBytes, 0x5A);
  }
  ~Floor() { libdeflate_free_decompressor(decompressor_); }
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  // False when the stream did not give the entry back.
  bool Load(const BmpEntry& entry) {
    bool ok = decompressor_ != nullptr;
    if (entry.deflated && ok) {
      std::size_t produced = 0;
      ok = libdeflate_deflate_decompress(decompressor_, entry.stream.data(), entry.stream.size(), inflated_.data(),
                                         entry.bmp.size(), &produced) == LIBDEFLATE_SUCCESS &&
           zipgfx::UpdateCrc32(0, inflated_.data(), produced) == entry.crc;
    }
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = entry.evenWidth;
    info.header.biHeight = -entry.height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    info.header.biSizeImage = static_cast<DWORD>(entry.resultBytes);
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return false;
    std::memcpy(bits, pixels_.data(), entry.resultBytes);
    DeleteObject(bitmap);
    return ok;
  }

 private:
  libdeflate_decompressor* decompressor_;
  Bytes inflated_;
  Bytes pixels_;
};

// UnzipBitmap's converted path and CloseBitmap, as a host loads and later releases.
bool LoadBitmap(HZIPARCHIVE archive, const BmpEntry& entry) {
  LONG width = 0, height = 0;
  HBITMAP bitmap = UnzipBitmap(archive, entry.wideName.c_str(), &width, &height, TRUE);
  const bool ok = bitmap != nullptr && height == entry.height && (width + 1) / 2 * 2 == entry.evenWidth;
  CloseBitmap(bitmap);
  return ok;
}

// The whole file read into a new buffer: what a loader that does not map the archive
// pays to see it once.
void ReadWholeFile(const wchar_t* path) {
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const DWORD size = GetFileSize(file, nullptr);
  const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
  DWORD read = 0;
  ReadFile(file, bytes.get(), size, &read, nullptr);
  CloseHandle(file);
}

struct SingleSize {
  std::uint32_t width, height;
  SkinPicture picture;
};

// UnzipBitmap of one entry of each layout, size and method.
bool PrintSingleEntryRows(const wchar_t* path) {
  const SkinLayout kLayouts[] = {SkinLayout::k24Bit, SkinLayout::k8Bit, SkinLayout::kRle8, SkinLayout::k565};
  const SingleSize kSizes[] = {
      {96, 32, SkinPicture::kButton}, {512, 512, SkinPicture::kBackground}, {1280, 800, SkinPicture::kBackground}};
  std::vector<BmpEntry> entries;
  std::uint64_t seed = 1;
  for (const SkinLayout layout : kLayouts) {
    for (const SingleSize& size : kSizes) {
      const Bytes bmp = MakeSkinBmp(size.picture, size.width, size.height, layout, seed++);
      for (const bool deflated : {false, true}) {
        const std::string name = std::string(DescribeSkinLayout(layout)) + "-" + std::to_string(size.width) + "x" +
                                 std::to_string(size.height) + (deflated ? "-deflated" : "-stored") + ".bmp";
        entries.push_back(MakeEntry(name, bmp, deflated, size.width, size.height));
        entries.back().layout = DescribeSkinLayout(layout);
      }
    }
  }
  if (!WriteArchive(path, entries)) return false;
  HZIPARCHIVE archive = OpenZipFile(path);
  if (archive == nullptr) return false;
  Floor floor(entries);
  bool ok = true;
  for (const BmpEntry& entry : entries) {
    const auto [loaded, floored] =
        PairedMedianTimes([&] { ok = LoadBitmap(archive, entry) && ok; }, [&] { ok = floor.Load(entry) && ok; });
    const bool is24Bit512 = entry.layout == DescribeSkinLayout(SkinLayout::k24Bit) && entry.height == 512;
    const double goal = !is24Bit512 ? 0 : entry.deflated ? 1.15 : 1.35;
    char what[160];
    std::snprintf(what, sizeof what, "`UnzipBitmap` of the %s %ld x %ld %s entry (%zu bytes)",
                  entry.deflated ? "deflated" : "stored", static_cast<long>(entry.evenWidth),
                  static_cast<long>(entry.height), entry.layout.c_str(), entry.bmp.size());
    PrintRow(what, loaded,
             entry.deflated ? "its floor: inflate, CRC-32, DIB section, `memcpy`" : "its floor: DIB section, `memcpy`",
             floored, goal);
  }
  CloseZipFile(archive);
  DeleteFileW(path);
  return ok;
}

std::vector<BmpEntry> SkinEntries() {
  std::vector<BmpEntry> entries;
  for (SkinEntry& entry : MakeSkin()) {
    entries.push_back(MakeEntry(entry.name, std::move(entry.bmp), entry.deflated, entry.width, entry.height));
  }
  return entries;
}

// A whole skin: loaded warm from an archive opened once, and opened, loaded once and
// closed.
bool PrintSkinRows(const wchar_t* path) {
  const std::vector<BmpEntry> entries = SkinEntries();
  const auto deflated = std::count_if(entries.begin(), entries.end(), [](const BmpEntry& e) { return e.deflated; });
  if (!WriteArchive(path, entries)) return false;
  HZIPARCHIVE archive = OpenZipFile(path);
  if (archive == nullptr) return false;
  Floor floor(entries);
  bool ok = true;
  auto loadAll = [&](HZIPARCHIVE from) {
    for (const BmpEntry& entry : entries) ok = LoadBitmap(from, entry) && ok;
  };
  auto floorAll = [&] {
    for (const BmpEntry& entry : entries) ok = floor.Load(entry) && ok;
  };
  const auto [warm, warmFloor] = PairedMedianTimes([&] { loadAll(archive); }, floorAll);
  CloseZipFile(archive);
  const auto [opened, openedFloor] = PairedMedianTimes(
      [&] {
        HZIPARCHIVE once = OpenZipFile(path);
        ok = once != nullptr && ok;
        if (once != nullptr) loadAll(once);
        CloseZipFile(once);
      },
      [&] {
        ReadWholeFile(path);
        floorAll();
      });
  char what[160];
  std::snprintf(what, sizeof what, "a skin of %zu entries (%ld deflated), every one loaded with `UnzipBitmap`",
                entries.size(), static_cast<long>(deflated));
  PrintRow(what, warm, "the sum of their floors", warmFloor, 1.15);
  PrintRow("the same skin: `OpenZipFile`, every entry loaded once, `CloseZipFile`", opened,
           "the file read once, and the sum of the floors", openedFloor);
  DeleteFileW(path);
  return ok;
}

// UnzipFile and CloseFile of many small deflated entries by name, against a new buffer,
// libdeflate's one call with one decompressor kept, its CRC-32 and the buffer's release.
bool PrintSmallEntryRow(const wchar_t* path) {
  constexpr int kEntries = 10000;
  struct Small {
    std::wstring name;
    Bytes stream;
    std::uint32_t size, crc;
  };
  std::vector<Small> smalls;
  zipgfx_test::ZipBuilder builder;
  Random random(0x736D616C);
  for (int i = 0; i < kEntries; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "Skins/Item%02d/Part_%05d.ini", i % 37, i);
    const Bytes data = zipgfx_test::MakeText(64 + random.Below(1984), static_cast<std::uint32_t>(i));
    zipgfx_test::ZipEntrySpec spec = zipgfx_test::Entry(name, data, 8);
    spec.payload = zipgfx_test::DeflateRaw(data);
    smalls.push_back({Widen(name), *spec.payload, static_cast<std::uint32_t>(data.size()), zipgfx_test::Crc32Of(data)});
    builder.Add(spec);
  }
  if (!WriteFileBytes(path, builder.Build())) return false;
  HZIPARCHIVE archive = OpenZipFile(path);
  if (archive == nullptr) return false;
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  bool ok = decompressor != nullptr;
  const auto [unzipped, inflated] = PairedMedianTimes(
      [&] {
        for (const Small& small : smalls) {
          DWORD size = 0;
          BYTE* bytes = UnzipFile(archive, small.name.c_str(), &size);
          ok = bytes != nullptr && size == small.size && ok;
          CloseFile(bytes);
        }
      },
      [&] {
        for (const Small& small : smalls) {
          auto* out = static_cast<std::uint8_t*>(std::malloc(small.size));
          std::size_t produced = 0;
          ok = out != nullptr &&
               libdeflate_deflate_decompress(decompressor, small.stream.data(), small.stream.size(), out, small.size,
                                             &produced) == LIBDEFLATE_SUCCESS &&
               zipgfx::UpdateCrc32(0, out, produced) == small.crc && ok;
          std::free(out);
        }
      });
  libdeflate_free_decompressor(decompressor);
  CloseZipFile(archive);
  DeleteFileW(path);
  PrintRow("`UnzipFile` and `CloseFile` of 10,000 small deflated entries (64 to 2,047 bytes), per entry",
           unzipped / kEntries, "`malloc`, libdeflate's one call (one decompressor kept), the CRC-32, `free`",
           inflated / kEntries, 1.10);
  return ok;
}

}  // namespace

bool LoadSkinRepeatedly(const wchar_t* path, bool floor, int times) {
  const std::vector<BmpEntry> entries = SkinEntries();
  if (!WriteArchive(path, entries)) return false;
  HZIPARCHIVE archive = OpenZipFile(path);
  Floor floors(entries);
  bool ok = archive != nullptr;
  for (int time = 0; time < times && ok; ++time) {
    for (const BmpEntry& entry : entries) ok = (floor ? floors.Load(entry) : LoadBitmap(archive, entry)) && ok;
  }
  CloseZipFile(archive);
  DeleteFileW(path);
  return ok;
}

bool PrintLoadingRows(const wchar_t* path) {
  return PrintSingleEntryRows(path) && PrintSkinRows(path) && PrintSmallEntryRow(path);
}

}  // namespace zipgfx_bench
