// Turns the JSON of a zipgfx_bench run into RESULTS.md: the machine, then every
// comparison as the median CPU time of both sides and their ratio, with its goal.
// Usage: zipgfx_bench_report results.json > RESULTS.md
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// A member of an object, or what a missing one stands for: Google Benchmark leaves
// out what a run does not measure (items_per_second, for instance).
const Json& Member(const Json& object, const char* name) {
  // A null value is no string, number or array, so the readers below fall back to their defaults
  // on it. It is static because a reference to it is returned; a found member is likewise a
  // reference into object, which must outlive its use.
  static const Json kMissing;
  if (!object.is_object()) return kMissing;
  const auto found = object.find(name);
  return found == object.end() ? kMissing : *found;
}
// A member of another type counts as missing and reads as an empty string, which leaves a blank in
// the report instead of throwing.
std::string Text(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  return value.is_string() ? value.get<std::string>() : std::string();
}
// Returns 0 for a missing member as well as for a real zero, so callers that must tell them apart
// cannot use it for that.
double Number(const Json& object, const char* name) {
  const Json& value = Member(object, name);
  return value.is_number() ? value.get<double>() : 0;
}
// Lets callers loop without a check: a missing or non-array member gives zero rounds.
const Json& Items(const Json& object, const char* name) {
  static const Json kEmpty = Json::array();
  const Json& value = Member(object, name);
  return value.is_array() ? value : kEmpty;
}

// kAtMost includes the bound and kBelow does not: a ratio of exactly 1.0 meets "at most 1.0" but
// misses "below 1.0". With kNone the ratio is printed without a verdict.
enum class Goal { kNone, kAtMost, kBelow };

// One row of the results table. The ratio is the subject's time over the baseline's, so smaller is
// better for the subject. Both names must equal the run names in the JSON exactly, arguments such
// as /65535 included, or main leaves the row out.
struct Comparison {
  const char* workload;
  const char* subject;   // benchmark name
  const char* baseline;  // benchmark name of the peer or limit
  Goal goal;
  // Not read when goal is kNone.
  double bound;
  const char* remark;
  // Needed when the two sides handle different numbers of entries: at equal speed per entry,
  // 70,000 entries against 65,535 would already give a ratio of 1.07 per run.
  bool perItem = false;  // compare the time per item (entry) rather than per run
};

// The ratios that matter, in the order of the table. Rows whose benchmarks did not run
// are left out.
const Comparison kComparisons[] = {
    {"64 MiB deflated entry", "deflated/zipgfx_UnzipFile", "deflated/zlib_one_shot", Goal::kAtMost, 0.60,
     "against the zlib limit"},
    {"64 MiB deflated entry", "deflated/zipgfx_UnzipFile", "deflated/libdeflate", Goal::kAtMost, 1.25,
     "against libdeflate's own one call and crc32, which it inflates with"},
    {"64 MiB deflated entry", "deflated/zipgfx_UnzipFile", "deflated/minizip", Goal::kBelow, 1.0, "ahead of minizip"},
    {"64 MiB deflated entry", "deflated/zipgfx_UnzipFile", "deflated/libzip", Goal::kBelow, 1.0, "ahead of libzip"},
    {"64 MiB deflated entry", "deflated/minizip", "deflated/zlib_one_shot", Goal::kNone, 0, ""},
    {"64 MiB deflated entry", "deflated/libzip", "deflated/zlib_one_shot", Goal::kNone, 0, ""},
    {"64 MiB deflated entry", "deflated/libdeflate", "deflated/zlib_one_shot", Goal::kNone, 0,
     "the ceiling beyond zlib"},
    {"64 MiB deflated entry", "deflated/zlib_one_shot_warm_buffer", "deflated/zlib_one_shot", Goal::kNone, 0,
     "reused buffer: no first-touch faults"},
    {"64 MiB stored entry", "stored/zipgfx_UnzipFile", "stored/memcpy_then_crc32", Goal::kAtMost, 0.95,
     "against memcpy + crc32 done separately"},
    {"64 MiB stored entry", "stored/zipgfx_UnzipFile", "stored/libzip", Goal::kBelow, 1.0, "ahead of libzip"},
    {"64 MiB stored entry", "stored/minizip", "stored/memcpy_then_crc32", Goal::kNone, 0, ""},
    {"64 MiB stored entry", "stored/libzip", "stored/memcpy_then_crc32", Goal::kNone, 0, ""},
    {"64 MiB stored entry", "stored/memcpy_then_crc32_warm_buffer", "stored/memcpy_then_crc32", Goal::kNone, 0,
     "reused buffer: no first-touch faults"},
    {"65,535 small entries", "open/zipgfx_OpenZipFile/65535", "open/libzip_zip_open/65535", Goal::kAtMost, 0.1,
     "open and index: 10x faster"},
    {"70,000 small entries (ZIP64)", "open/zipgfx_OpenZipFile/70000", "open/zipgfx_OpenZipFile/65535", Goal::kAtMost,
     1.1, "open and index per entry: the ZIP64 end record's count against the end record's", true},
    {"65,535 small entries", "lookup/zipgfx_any_case/65535", "lookup/libzip_exact_case/65535", Goal::kAtMost, 1.5,
     "case-swapped names against libzip's exact-case hash"},
    {"65,535 small entries", "lookup/zipgfx_missing/65535", "lookup/zipgfx_any_case/65535", Goal::kAtMost, 1.0,
     "a miss against a hit"},
    {"65,535 small entries", "lookup/zipgfx_UnzipFile_missing/65535", "lookup/zipgfx_any_case/65535", Goal::kNone, 0,
     "UnzipFile of a missing name, whole export"},
    {"8,192 small entries", "lookup/libzip_nocase/8192", "lookup/zipgfx_any_case/8192", Goal::kNone, 0,
     "ZIP_FL_NOCASE scans the directory per name"},
    {"65,535 small entries", "extract_small/zipgfx_UnzipFile/65535", "extract_small/lookup_then_libdeflate/65535",
     Goal::kAtMost, 1.15,
     "the deflated ones by case-swapped name: against the library's look-up, then libdeflate (one decompressor kept) "
     "into a new buffer, the CRC-32 and free",
     true},
    {"65,535 small entries", "extract_all/zipgfx/65535", "extract_all/libzip_exact_case/65535", Goal::kBelow, 1.0,
     "open + extract all: zipgfx any case, libzip exact case"},
    {"8,192 small entries", "extract_all/zipgfx/8192", "extract_all/libzip_nocase/8192", Goal::kBelow, 1.0,
     "open + extract all by case-swapped name"},
    {"1,024 small entries", "extract_all/zipgfx/1024", "extract_all/minizip_nocase/1024", Goal::kBelow, 1.0,
     "open + extract all by case-swapped name"},
    {"2048 x 2048 BMP", "bmp/convert_565", "bmp/memcpy_565", Goal::kAtMost, 1.1, "5-6-5: block copy"},
    {"2048 x 2048 BMP", "bmp/convert_24bit", "bmp/memcpy_24bit", Goal::kAtMost, 1.5, "24-bit to 5-6-5"},
    {"2048 x 2048 BMP", "bmp/convert_555", "bmp/memcpy_555", Goal::kAtMost, 2.0, "5-5-5 to 5-6-5"},
    {"2048 x 2048 BMP", "bmp/convert_bitfields", "bmp/memcpy_bitfields", Goal::kAtMost, 2.0,
     "odd bit-field layout to 5-6-5"},
    {"2048 x 2048 BMP", "bmp/convert_pal8", "bmp/memcpy_result", Goal::kAtMost, 2.5,
     "8-bit palette, against memcpy of the result"},
    {"2048 x 2048 BMP", "bmp/convert_pal4", "bmp/memcpy_result", Goal::kAtMost, 2.0,
     "4-bit palette, against memcpy of the result"},
    {"2048 x 2048 BMP", "bmp/convert_pal1", "bmp/memcpy_result", Goal::kAtMost, 2.0,
     "1-bit palette, against memcpy of the result"},
    {"2048 x 2048 BMP", "bmp/convert_rgb32", "bmp/memcpy_rgb32", Goal::kAtMost, 1.5, "32-bit BI_RGB to 5-6-5"},
    {"2048 x 2048 BMP", "bmp/convert_bitfields32", "bmp/memcpy_bitfields32", Goal::kAtMost, 2.0,
     "32-bit 10-10-10 bit fields to 5-6-5"},
    {"2048 x 2048 BMP", "bmp/convert_rle8", "bmp/memcpy_result", Goal::kAtMost, 6.0,
     "RLE8 of a photograph in 256 colours, runs only, against memcpy of the result"},
    {"2048 x 2048 BMP", "bmp/convert_rle8_literals", "bmp/memcpy_result", Goal::kAtMost, 20.0,
     "RLE8 of the photograph, runs and literals, against memcpy of the result"},
    {"2048 x 2048 BMP", "bmp/convert_rle8_ui", "bmp/memcpy_result", Goal::kAtMost, 4.0,
     "RLE8 of a skin's screen (flat panels, bands, text), against memcpy of the result"},
    {"2048 x 2048 BMP", "bmp/convert_rle4_ui", "bmp/memcpy_result", Goal::kAtMost, 5.0,
     "RLE4 of the skin's screen in 16 colours, against memcpy of the result"},
    {"1024 x 768 diagonal", "diagonal/rows_type5", "diagonal/memcpy_area", Goal::kAtMost, 1.2,
     "type 5: row builder against memcpy of the area"},
    {"1024 x 768 diagonal", "diagonal/rows_type5", "diagonal/per_pixel_type5", Goal::kNone, 0,
     "type 5: against the per-pixel reference"},
    {"1024 x 768 diagonal", "diagonal/rows_type6", "diagonal/memcpy_area", Goal::kAtMost, 1.2,
     "type 6: row builder against memcpy of the area"},
    {"1024 x 768 diagonal", "diagonal/rows_type6", "diagonal/per_pixel_type6", Goal::kNone, 0,
     "type 6: against the per-pixel reference"},
    {"1024 x 768 diagonal", "diagonal/rows_type7", "diagonal/memcpy_area", Goal::kAtMost, 1.2,
     "type 7: row builder against memcpy of the area"},
    {"1024 x 768 diagonal", "diagonal/rows_type7", "diagonal/per_pixel_type7", Goal::kNone, 0,
     "type 7: against the per-pixel reference"},
    {"1024 x 768 diagonal", "diagonal/rows_type8", "diagonal/memcpy_area", Goal::kAtMost, 1.2,
     "type 8: row builder against memcpy of the area"},
    {"1024 x 768 diagonal", "diagonal/rows_type8", "diagonal/per_pixel_type8", Goal::kNone, 0,
     "type 8: against the per-pixel reference"},
};

// What main gathers for one benchmark from two separate JSON entries: the median entry gives cpu,
// items and unit, the cv entry gives cv.
struct Figures {
  double cpu = 0;    // median CPU time, in the run's unit
  // Negative means no cv entry was read, and Describe then omits the spread; 0 is a valid spread
  // and is printed.
  double cv = -1;    // coefficient of variation over the repetitions
  double items = 0;  // median items per second, 0 when the benchmark counts none
  std::string unit;
};

// Brings times to one unit, since each benchmark may report in its own. "ns", an empty unit and an
// unknown one all leave the value as it is.
double ToNanoseconds(double value, const std::string& unit) {
  if (unit == "us") return value * 1e3;
  if (unit == "ms") return value * 1e6;
  if (unit == "s") return value * 1e9;
  return value;
}

// Picks the largest unit in which the value is at least 1, testing from the largest down. There is
// no step for minutes, so 90 s prints as "90.00 s".
std::string FormatTime(double nanoseconds) {
  char text[32];
  if (nanoseconds >= 3600e9) {
    std::snprintf(text, sizeof text, "%.1f h", nanoseconds / 3600e9);
  } else if (nanoseconds >= 1e9) {
    std::snprintf(text, sizeof text, "%.2f s", nanoseconds / 1e9);
  } else if (nanoseconds >= 1e6) {
    // The decimals shrink as the number grows, to keep three significant digits: 2.35 ms, 23.5 ms,
    // 235 ms. The unit is chosen before rounding, so 999.6 ms prints as "1000 ms".
    std::snprintf(text, sizeof text, "%.*f ms", nanoseconds >= 1e8 ? 0 : nanoseconds >= 1e7 ? 1 : 2, nanoseconds / 1e6);
  } else if (nanoseconds >= 1e3) {
    std::snprintf(text, sizeof text, "%.*f us", nanoseconds >= 1e5 ? 0 : nanoseconds >= 1e4 ? 1 : 2, nanoseconds / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f ns", nanoseconds);
  }
  return text;
}

// Builds a table cell such as "32.8 ms (500.0 ns each) ±1.2%". The time per item is the inverse of
// the rate: 2,000,000 items per second give 1e9 / 2e6 = 500 ns. A cv of 0.012 prints as 1.2%.
std::string Describe(const Figures& f) {
  std::string text = FormatTime(ToNanoseconds(f.cpu, f.unit));
  if (f.items > 0) text += " (" + FormatTime(1e9 / f.items) + " each)";
  if (f.cv >= 0) {
    char cv[24];
    std::snprintf(cv, sizeof cv, " ±%.1f%%", f.cv * 100);
    text += cv;
  }
  return text;
}

// Code formatting keeps Markdown from reading the underscores in benchmark names as emphasis.
std::string Code(const std::string& name) { return "`" + name + "`"; }

}  // namespace

// Works in two passes: it first collects the aggregate entries into figures, then looks up both
// sides of each comparison there. The report goes to standard output and errors to standard error,
// so a redirected report holds no messages. Exit code 2 means wrong usage and 1 a file that could
// not be parsed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s results.json\n", argv[0]);
    return 2;
  }
  // A file that cannot be opened needs no check of its own: parsing the failed stream finds no
  // input and throws, which ends in exit code 1.
  std::ifstream in(argv[1]);
  Json root;
  try {
    root = Json::parse(in);
  } catch (const Json::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
    return 1;
  }

  // Keyed by run_name, which is the same for all aggregates of a benchmark, whereas Google
  // Benchmark's name member carries a suffix such as _median.
  std::map<std::string, Figures> figures;
  int repetitions = 0;
  for (const Json& run : Items(root, "benchmarks")) {
    // Single repetitions are skipped. Google Benchmark writes aggregates only for repeated runs,
    // so a JSON without repetitions gives a table with no rows.
    if (Text(run, "run_type") != "aggregate") continue;
    const std::string aggregate = Text(run, "aggregate_name");
    // The first aggregate of a benchmark, whichever it is, creates its record; the others fill it
    // in, so their order in the file does not matter.
    Figures& f = figures[Text(run, "run_name")];
    // The last aggregate read decides the number quoted in the report, so it describes the whole
    // table only if all benchmarks were repeated equally often.
    repetitions = static_cast<int>(Number(run, "repetitions"));
    if (aggregate == "median") {
      f.cpu = Number(run, "cpu_time");
      // Taken from the median entry alone, as the cv is a fraction and must not be scaled by a
      // unit.
      f.unit = Text(run, "time_unit");
      f.items = Number(run, "items_per_second");
    } else if (aggregate == "cv") {
      // The cv entry gives the time as a fraction.
      f.cv = Number(run, "cpu_time");
    }
  }

  // Context members that are absent come out as blanks or 0, so a JSON with less machine detail
  // still yields a report.
  const Json& context = Member(root, "context");
  std::cout << "# Benchmark results\n\n"
            << "Written by `make bench` (" << Text(context, "date") << "); see `bench/README.md` for what each\n"
            << "workload is and how the figures are taken.\n\n"
            << "## Machine\n\n"
            << "| | |\n|---|---|\n"
            << "| CPU | " << Text(context, "cpu_model") << " (" << Text(context, "cpu_signature") << ") |\n"
            << "| vector level of the BMP rows | " << Text(context, "bmp_kernels") << " |\n"
            << "| cores | " << Number(context, "num_cpus") << " (" << Number(context, "mhz_per_cpu") << " MHz) |\n";
  std::string caches;
  for (const Json& cache : Items(context, "caches")) {
    if (!caches.empty()) caches += ", ";
    // Gives, for example, "L1 Data 32 KiB" for a size of 32768. The casts matter because
    // std::to_string of a double would print 1 as "1.000000".
    caches += "L" + std::to_string(static_cast<int>(Number(cache, "level"))) + " " + Text(cache, "type") + " " +
              std::to_string(static_cast<long>(Number(cache, "size") / 1024)) + " KiB";
  }
  std::cout << "| caches (per core or shared) | " << caches << " |\n"
            << "| kernel | " << Text(context, "kernel") << " |\n"
            << "| compiler | " << Text(context, "compiler") << ", `-O3` (CMake Release) |\n"
            << "| peers | zlib " << Text(context, "zlib") << ", libzip " << Text(context, "libzip")
            << ", minizip 1.1 (Debian), libdeflate " << Text(context, "libdeflate") << " |\n"
            << "| load average at start | " << Text(context, "load_average_at_start")
            << " (the machine is shared; CPU time is the figure) |\n\n";

  std::cout << "## Results\n\n"
            << "Every figure is the median CPU time of " << repetitions
            << " repetitions (± their coefficient of variation); each ratio\n"
            << "divides two medians of the same run (of the time per entry where the row says \"per entry\").\n"
            << "A goal \"< 1\" means ahead of the peer.\n\n"
            << "| workload | measured | median | against | its median | ratio | goal | met | what |\n"
            << "|---|---|---|---|---|---|---|---|---|\n";
  // Rows without a goal add to neither count.
  int missed = 0, met = 0;
  for (const Comparison& c : kComparisons) {
    const auto subject = figures.find(c.subject), baseline = figures.find(c.baseline);
    // Both sides are required; this lets a filtered benchmark run still produce a shorter table.
    if (subject == figures.end() || baseline == figures.end()) continue;
    // Falls back to the time per run unless both sides count items, since a time per item on one
    // side cannot be set against a time per run on the other.
    const bool perItem = c.perItem && subject->second.items > 0 && baseline->second.items > 0;
    // Rates are the inverse of times, so the operands swap places: a subject at 4 million items
    // per second against a baseline at 5 million takes 5 / 4 = 1.25 times as long per item. In the
    // other case both times go to nanoseconds first, so 40 ms against 80000 us gives 0.50.
    const double ratio = perItem ? baseline->second.items / subject->second.items
                                 : ToNanoseconds(subject->second.cpu, subject->second.unit) /
                                       ToNanoseconds(baseline->second.cpu, baseline->second.unit);
    char ratioText[24], goalText[24];
    // More decimals for small ratios keep them from printing as zero: 0.0042 stays "0.0042", where
    // two decimals would show "0.00".
    std::snprintf(ratioText, sizeof ratioText, ratio < 0.01 ? "%.4f" : ratio < 0.1 ? "%.3f" : "%.2f", ratio);
    std::string verdict = "";
    if (c.goal == Goal::kNone) {
      std::snprintf(goalText, sizeof goalText, "—");
    } else {
      std::snprintf(goalText, sizeof goalText, c.goal == Goal::kAtMost ? "≤ %.2f" : "< %.2f", c.bound);
      // Compares the unrounded ratio, so 0.604 prints as "0.60" and still misses a goal of at most
      // 0.60.
      const bool ok = c.goal == Goal::kAtMost ? ratio <= c.bound : ratio < c.bound;
      verdict = ok ? "yes" : "**no**";
      (ok ? met : missed)++;
    }
    std::cout << "| " << c.workload << " | " << Code(c.subject) << " | " << Describe(subject->second) << " | "
              << Code(c.baseline) << " | " << Describe(baseline->second) << " | " << ratioText << " | " << goalText
              << " | " << verdict << " | " << c.remark << " |\n";
  }
  std::cout << "\n" << met << " goals met, " << missed << " missed.\n";

  // The directory-scanning peers grow with the square of the entry count; what they
  // would take at 65,535 entries follows from the smaller count they were measured at.
  const auto nocase = figures.find("lookup/libzip_nocase/8192");
  // The paragraph is left out when this benchmark did not run, as nothing can be projected then.
  if (nocase != figures.end()) {
    const double at8192 = ToNanoseconds(nocase->second.cpu, nocase->second.unit);
    std::cout << "\nlibzip's `ZIP_FL_NOCASE` look-up was measured at 8,192 entries (" << FormatTime(at8192)
              << " for all names); at 65,535 it scans 8 times as many names 8 times as often: about "
              << FormatTime(at8192 * 64.0) << ".\n";
  }
  const auto minizip = figures.find("extract_all/minizip_nocase/1024");
  if (minizip != figures.end()) {
    // Here the count grows about 64 times, hence the factor 64 * 64 = 4096. A measured 1 s becomes
    // 4096 s, which FormatTime prints as "1.1 h".
    const double at1024 = ToNanoseconds(minizip->second.cpu, minizip->second.unit);
    std::cout << "minizip's case-insensitive `unzLocateFile` was measured at 1,024 entries (" << FormatTime(at1024)
              << " to open and extract all); it reads every central header again for each name, so 65,535 entries"
              << " would take about 64² times as long: " << FormatTime(at1024 * 4096.0) << ".\n";
  }
  // Missed goals do not change the exit code; a script that should stop on them has to read the
  // report.
  return 0;
}
