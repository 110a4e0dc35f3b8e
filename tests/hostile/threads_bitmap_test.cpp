// Separate archive handles share nothing on the bitmap path either: threads that each
// open the same file load its BMP entries at the same time, on both paths, and every
// bitmap holds the right pixels. Windows only (the bitmaps are DIB sections).
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/archive_handle.h"
#include "support/bmp_builder.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;
using Words = std::vector<std::uint16_t>;

struct BitmapEntry {
  std::string name;
  Bytes bmp;
  Words stored;     // the entry's words: what the raw path hands over
  Words converted;  // the 5-6-5 words of the converted path
};

constexpr int kWidth = 48;  // even, so that rows carry no padding pixel
constexpr int kHeight = 20;

// 5-6-5 entries copy their words; 5-5-5 entries move red and green up one bit.
std::vector<BitmapEntry> MakeEntries() {
  std::vector<BitmapEntry> entries;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    const Bytes noise = MakeNoise(kWidth * kHeight * 2, seed);
    std::vector<Words> rows(kHeight);
    Words stored, converted;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * kWidth + x) * 2;
        rows[y].push_back(static_cast<std::uint16_t>(noise[at] | noise[at + 1] << 8));
      }
    }
    const bool is565 = seed % 2 == 1;
    BmpSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    if (is565) {
      spec.compression = 3;
      spec.masks = std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F};
    }
    spec.rows = Rows16(rows);
    for (const Words& row : rows) {
      for (std::uint16_t v : row) {
        stored.push_back(v);
        converted.push_back(is565 ? v : static_cast<std::uint16_t>((v & 0x7FE0) << 1 | (v & 0x001F)));
      }
    }
    entries.push_back(
        {std::string(is565 ? "565-" : "555-") + std::to_string(seed) + ".bmp", MakeBmp(spec), stored, converted});
  }
  return entries;
}

// The DIB section's words, or nothing when it is not one of the expected size.
std::optional<Words> ReadWords(HBITMAP bitmap) {
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return std::nullopt;
  if (section.dsBm.bmWidth != kWidth || section.dsBm.bmBitsPixel != 16 || section.dsBm.bmBits == nullptr) {
    return std::nullopt;
  }
  const auto* bits = static_cast<const std::uint16_t*>(section.dsBm.bmBits);
  return Words(bits, bits + kWidth * kHeight);
}

TEST(SeparateHandles, ThreadsLoadBitmapsOfTheSameArchiveAtOnce) {
  const std::vector<BitmapEntry> entries = MakeEntries();
  ZipBuilder builder;
  for (const BitmapEntry& entry : entries) builder.Add(entry.name, entry.bmp, 8);
  TempFile file(builder.Build());
  const Wide path = file.WidePath();

  constexpr int kThreads = 6;
  constexpr int kRounds = 10;
  std::atomic<int> waiting{kThreads};
  std::vector<std::vector<std::string>> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::string>& failed = failures[t];
      ArchiveHandle archive(path);
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      if (!archive.IsOpen()) {
        failed.push_back("OpenZipFile failed");
        return;
      }
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < entries.size(); ++k) {
          const BitmapEntry& entry = entries[(k + static_cast<std::size_t>(t)) % entries.size()];
          const std::string where = "round " + std::to_string(round) + ", " + entry.name;
          LONG width = 0, height = 0;
          // Raw path: the stored words as they are; converted path: 5-6-5 words.
          for (BOOL convert : {TRUE, FALSE}) {
            HBITMAP bitmap = UnzipBitmap(archive.Get(), ToWide(entry.name).c_str(), &width, &height, convert);
            if (bitmap == nullptr) {
              failed.push_back(where + ": null bitmap, convert " + std::to_string(convert));
              continue;
            }
            std::optional<Words> words = ReadWords(bitmap);
            if (!words || *words != (convert ? entry.converted : entry.stored)) {
              failed.push_back(where + ": wrong pixels, convert " + std::to_string(convert));
            }
            if (CloseBitmap(bitmap) == FALSE) failed.push_back(where + ": CloseBitmap failed");
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (const std::string& failure : failures[t]) ADD_FAILURE() << "thread " << t << ", " << failure;
  }
}

}  // namespace
