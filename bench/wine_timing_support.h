// What the timing program under wine is made of: wall-clock medians of repeated or
// paired calls, the Markdown rows they are printed in, and the files it times.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zipgfx_bench {

// The performance counter, in seconds.
double Seconds();

// The median over 7 repetitions of the time per call, each repetition running the
// call for at least 100 ms.
double MedianTime(const std::function<void()>& call);

// The median times of single calls of two ways of doing the same work, in pairs of a
// random order (a fixed seed), at least 700 ms of each. Calls that make and free large
// blocks and DIB sections leave costs to the calls after them, in a pattern of their
// own: timed one after the other, in alternating runs of 100 ms, or in pairs of
// turning order, one of two equal calls came out up to 1.6 times slower under wine.
std::pair<double, double> PairedMedianTimes(const std::function<void()>& a, const std::function<void()>& b);

// The header of the table the rows below make.
void PrintTableHeader();
// One row: what was measured and its median against what it is compared with and
// that one's median, their ratio, and the goal for the ratio when there is one
// (goal 0: none), with whether this run met it.
void PrintRow(const std::string& measured, double subject, const std::string& against, double baseline,
              double goal = 0);

// Writes bytes to the file at path, replacing it; false when that fails.
bool WriteFileBytes(const wchar_t* path, const std::vector<std::uint8_t>& bytes);

}  // namespace zipgfx_bench
