// Opening, extracting from and closing archives thousands of times leaves nothing
// behind: no file descriptor, no mapping of the file, and (under LeakSanitizer) no
// memory. The archives include the failures that hold resources when they happen:
// an entry whose read falls short stays open until the archive closes, and a file
// that is no archive is mapped before Open finds that out.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/archive_handle.h"
#include "support/zip_builder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define ZIPGFX_HAVE_LSAN 1
#endif
#endif

namespace {

using namespace zipgfx_test;

std::size_t CountOpenDescriptors() {
  std::size_t count = 0;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return 0;
  while (dirent* entry = readdir(folder)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(folder);
  return count - 1;  // the folder's own descriptor
}

// Lines of /proc/self/maps that map the file at path.
std::size_t CountMappingsOf(const std::string& path) {
  char resolved[4096];
  if (realpath(path.c_str(), resolved) == nullptr) return 0;
  std::ifstream maps("/proc/self/maps");
  std::size_t count = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.size() >= std::string(resolved).size() &&
        line.compare(line.size() - std::string(resolved).size(), std::string::npos, resolved) == 0) {
      ++count;
    }
  }
  return count;
}

struct Sample {
  const char* what;
  Bytes bytes;
  std::vector<std::string> names;  // requested each round, whether they extract or not
};

std::vector<Sample> MakeSamples() {
  std::vector<Sample> samples;
  ZipLayout layout;
  samples.push_back(
      {"good archive",
       ZipBuilder().Add("a.txt", MakeText(30000), 8).Add("b.bin", MakeNoise(20000), 0).Add("empty/", {}, 0).Build(),
       {"a.txt", "B.BIN", "empty/", "missing"}});

  // Deflate data cut short: the read falls short and leaves the entry open.
  Bytes shortStream = ZipBuilder().Add("cut.txt", MakeText(50000), 8).Add("ok", BytesOf("ok")).Build(&layout);
  {
    const std::size_t central = layout.centralHeaderOffsets[0], local = layout.localHeaderOffsets[0];
    const std::uint32_t cut = Get32(shortStream, central + 20) / 2;
    Patch32(&shortStream, central + 20, cut);
    Patch32(&shortStream, local + 18, cut);
  }
  samples.push_back({"deflate stream cut short", shortStream, {"cut.txt", "ok", "cut.txt"}});

  Bytes badCrc = ZipBuilder().Add("crc.txt", MakeText(5000), 8).Build(&layout);
  Patch32(&badCrc, layout.centralHeaderOffsets[0] + 16, 0x12345678);
  Patch32(&badCrc, layout.localHeaderOffsets[0] + 14, 0x12345678);
  samples.push_back({"wrong CRC-32", badCrc, {"crc.txt"}});

  samples.push_back({"no end record", MakeNoise(3000), {}});
  Bytes multiDisk = ZipBuilder().Add("a", BytesOf("x")).Build(&layout);
  Patch16(&multiDisk, layout.endRecordOffset + 4, 1);
  samples.push_back({"multi-disk archive", multiDisk, {}});
  return samples;
}

TEST(Leaks, ThousandsOfOpenExtractCloseCyclesLeaveNothingBehind) {
  const std::vector<Sample> samples = MakeSamples();
  std::vector<std::unique_ptr<TempFile>> files;
  for (const Sample& sample : samples) files.push_back(std::make_unique<TempFile>(sample.bytes));

  // The first round lets the runtime make whatever it keeps for good.
  auto runRound = [&] {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      ArchiveHandle archive(files[i]->WidePath());
      for (const std::string& name : samples[i].names) archive.Extract(name);
    }
  };
  runRound();
  const std::size_t descriptorsBefore = CountOpenDescriptors();

  {
    // While an archive is open its file is mapped, which the checks below rely on.
    ArchiveHandle archive(files[0]->WidePath());
    ASSERT_TRUE(archive.IsOpen());
    ASSERT_GT(CountMappingsOf(files[0]->Path()), 0u);
    ASSERT_GT(CountOpenDescriptors(), descriptorsBefore);
  }

  constexpr int kRounds = 1000;  // five archives each: 5,000 cycles
  for (int round = 0; round < kRounds; ++round) runRound();

  EXPECT_EQ(CountOpenDescriptors(), descriptorsBefore);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(CountMappingsOf(files[i]->Path()), 0u) << samples[i].what << ": file still mapped";
  }
#ifdef ZIPGFX_HAVE_LSAN
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found leaked memory (see its report)";
#endif
}

// Buffers and kept entries that the host holds beyond the archive are its own, and
// go when it releases them: the handle closes cleanly while an extracted buffer lives.
TEST(Leaks, BuffersOutliveTheirArchiveAndAreReleasedByCloseFile) {
  TempFile file(ZipBuilder().Add("a.txt", MakeText(10000), 8).Build());
  std::vector<BYTE*> buffers;
  for (int i = 0; i < 200; ++i) {
    HZIPARCHIVE archive = OpenZipFile(file.WidePath().c_str());
    ASSERT_NE(archive, nullptr);
    DWORD size = 0;
    buffers.push_back(UnzipFile(archive, ToWide("a.txt").c_str(), &size));
    ASSERT_NE(buffers.back(), nullptr);
    CloseZipFile(archive);
  }
  EXPECT_EQ(CountMappingsOf(file.Path()), 0u);
  const Bytes expected = MakeText(10000);
  for (BYTE* buffer : buffers) {
    EXPECT_EQ(Bytes(buffer, buffer + expected.size()), expected);
    CloseFile(buffer);
  }
#ifdef ZIPGFX_HAVE_LSAN
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found leaked memory (see its report)";
#endif
}

}  // namespace
