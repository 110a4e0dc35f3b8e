// The benchmark program: makes the workloads in the working directory's workloads/
// folder, records what the figures depend on in the JSON context, and runs.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <sys/utsname.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "archive_bench.h"
#include "bmp/bmp_kernels.h"
#include "pixel_bench.h"
#include "workloads.h"

namespace {

// Matches key as a prefix and returns the text after the first colon without leading blanks:
// "model name\t: X" gives "X". A line with no colon is returned whole, and an unreadable file or
// absent key gives "unknown".
std::string FirstLineWith(const char* path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    const std::size_t colon = line.find(':');
    return colon == std::string::npos ? line : line.substr(line.find_first_not_of(" \t", colon + 1));
  }
  return "unknown";
}

// Returns an empty string if the file cannot be read.
std::string ReadLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so what remains for the next check is unrecognised
  // and ends the program.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  utsname system{};
  uname(&system);
  benchmark::AddCustomContext("cpu_model", FirstLineWith("/proc/cpuinfo", "model name"));
  // The tab in "model\t" keeps the prefix match from accepting the "model name" line.
  benchmark::AddCustomContext("cpu_signature", "family " + FirstLineWith("/proc/cpuinfo", "cpu family") + ", model " +
                                                   FirstLineWith("/proc/cpuinfo", "model\t") + ", stepping " +
                                                   FirstLineWith("/proc/cpuinfo", "stepping"));
  // The best vector level of the BMP rows on this processor, which every bmp/ figure ran.
  benchmark::AddCustomContext("bmp_kernels", zipgfx::RowKernelsOfThisProcessor().name);
  benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
  benchmark::AddCustomContext("kernel", std::string(system.sysname) + " " + system.release);
  benchmark::AddCustomContext("compiler", "GCC " __VERSION__);
  benchmark::AddCustomContext("zlib", zlibVersion());
  benchmark::AddCustomContext("libzip", zip_libzip_version());
  benchmark::AddCustomContext("libdeflate", LIBDEFLATE_VERSION_STRING);
  // Read before the workloads are made, so their load is not in the figure.
  benchmark::AddCustomContext("load_average_at_start", ReadLine("/proc/loadavg"));

  const auto started = std::chrono::steady_clock::now();
  // Only the presence of the variable counts; even an empty value asks for reuse.
  const zipgfx_bench::Workloads workloads =
      zipgfx_bench::MakeWorkloads("workloads", std::getenv("ZIPGFX_BENCH_REUSE_WORKLOADS") != nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Goes to stderr, which keeps it out of results written to stdout.
  std::fprintf(stderr, "workloads made in %.1f s: deflated entry %u of %zu bytes\n", seconds, workloads.deflatedSize,
               zipgfx_bench::kLargeSize);
  benchmark::AddCustomContext("deflated_archive_bytes", std::to_string(workloads.deflatedSize));

  // Registration and the context entries must come before RunSpecifiedBenchmarks, which reports
  // the context first and runs only what is registered by then.
  zipgfx_bench::RegisterArchiveBenchmarks(workloads);
  zipgfx_bench::RegisterPixelBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
