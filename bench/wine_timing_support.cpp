/*
 * Times callables with the performance counter and prints the results as rows of a Markdown table.
 * Timings stay in seconds until a row is printed, where they become microseconds. The table header
 * has to be printed before the first row.
 */
#include "wine_timing_support.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace zipgfx_bench {
namespace {

constexpr int kRepetitions = 7;

}  // namespace

double Seconds() {
  // Queried on the first call only; the counter's frequency does not change while the system runs.
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double MedianTime(const std::function<void()>& call) {
  // An untimed call first, so that one-time costs stay out of the samples.
  call();
  std::vector<double> times;
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    long calls = 0;
    const double start = Seconds();
    double elapsed = 0;
    do {
      call();
      ++calls;
      elapsed = Seconds() - start;
    } while (elapsed < 0.1);
    times.push_back(elapsed / static_cast<double>(calls));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Both sides run once a round, in pseudo-random order, so drift in machine speed falls on both
// alike.
std::pair<double, double> PairedMedianTimes(const std::function<void()>& a, const std::function<void()>& b) {
  a();
  b();
  std::vector<double> timesA, timesB;
  double totalA = 0, totalB = 0;
  std::uint32_t random = 12345;
  // Each side needs 0.7 s in total: at 1 ms against 10 ms, about 700 rounds, so the slower side
  // takes about 7 s.
  while (totalA < 0.1 * kRepetitions || totalB < 0.1 * kRepetitions) {
    random = random * 1664525u + 1013904223u;
    // The top bit decides, since the lowest bit of this generator merely alternates.
    const bool aFirst = (random >> 31) != 0;
    for (int turn = 0; turn < 2; ++turn) {
      const bool first = (turn == 0) == aFirst;
      const double start = Seconds();
      (first ? a : b)();
      const double elapsed = Seconds() - start;
      (first ? timesA : timesB).push_back(elapsed);
      (first ? totalA : totalB) += elapsed;
    }
  }
  std::sort(timesA.begin(), timesA.end());
  std::sort(timesB.begin(), timesB.end());
  return {timesA[timesA.size() / 2], timesB[timesB.size() / 2]};
}

void PrintTableHeader() {
  std::printf("| measured | median | against | its median | ratio | goal |\n|---|---|---|---|---|---|\n");
}

void PrintRow(const std::string& measured, double subject, const std::string& against, double baseline, double goal) {
  const double ratio = subject / baseline;
  char goalText[48] = "—";
  // The unrounded ratio is compared: 1.154 against 1.15 prints as 1.15 yet counts as missed.
  if (goal > 0) std::snprintf(goalText, sizeof goalText, "≤ %.2f%s", goal, ratio <= goal ? "" : " (**missed**)");
  // Two decimals for times below 10 us, one above.
  std::printf("| %s | %.*f us | %s | %.*f us | %.2f | %s |\n", measured.c_str(), subject < 1e-5 ? 2 : 1, subject * 1e6,
              against.c_str(), baseline < 1e-5 ? 2 : 1, baseline * 1e6, ratio, goalText);
  std::fflush(stdout);
}

bool WriteFileBytes(const wchar_t* path, const std::vector<std::uint8_t>& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  // A short write also returns false.
  return ok && written == bytes.size();
}

}  // namespace zipgfx_bench
