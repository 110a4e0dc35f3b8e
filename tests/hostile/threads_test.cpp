// Separate archive handles share nothing: threads that each open the same file extract
// all of its entries at the same time and every one of them gets the right bytes.
// Built with ThreadSanitizer in the tsan build, where a data race fails the test.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/archive_handle.h"
#include "support/zip_builder.h"

namespace {

using namespace zipgfx_test;

struct Content {
  std::string name;
  Bytes data;
};

// Stored and deflated entries from empty to 70,000 bytes.
std::vector<Content> MakeContents() {
  std::vector<Content> contents;
  const std::size_t kSizes[] = {0, 1, 100, 4096, 16384, 16385, 40000, 70000};
  std::uint32_t seed = 1;
  for (std::size_t size : kSizes) {
    contents.push_back({"text/" + std::to_string(size) + ".txt", MakeText(size, seed++)});
    contents.push_back({"noise/" + std::to_string(size) + ".bin", MakeNoise(size, seed++)});
  }
  return contents;
}

TEST(SeparateHandles, ThreadsExtractTheSameArchiveAtOnce) {
  const std::vector<Content> contents = MakeContents();
  ZipBuilder builder;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    builder.Add(contents[i].name, contents[i].data, i % 2 == 0 ? 8 : 0);
  }
  TempFile file(builder.Build());
  const Wide path = file.WidePath();

  constexpr int kThreads = 8;
  constexpr int kRounds = 6;
  std::atomic<int> waiting{kThreads};
  // Each thread writes only its own list; they are read after the joins.
  std::vector<std::vector<std::string>> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::string>& failed = failures[t];
      std::optional<ArchiveHandle> archive(std::in_place, path);
      // All threads start extracting together.
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        // Odd threads also open and close their handle while the others extract.
        if (t % 2 == 1 && round > 0) archive.emplace(path);
        if (!archive->IsOpen()) {
          failed.push_back("round " + std::to_string(round) + ": OpenZipFile failed");
          continue;
        }
        for (std::size_t k = 0; k < contents.size(); ++k) {
          // Each thread walks the entries from another starting point.
          const Content& content = contents[(k + static_cast<std::size_t>(t) * 3) % contents.size()];
          std::optional<Bytes> got = archive->Extract(content.name);
          if (!got || *got != content.data) {
            failed.push_back("round " + std::to_string(round) + ", entry " + content.name +
                             (got ? ": wrong bytes" : ": null"));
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
