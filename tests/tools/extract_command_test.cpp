// zipgfx extract on the sample archive: every entry's bytes, to a file and to
// standard output, under names and paths a user types.
#include <gtest/gtest.h>

#include "sample/sample_content.h"
#include "tools/program_runner.h"

namespace {

using namespace zipgfx_test;
namespace sample = zipgfx::sample;

const std::string kSample = sample::kArchiveName;

TEST(ExtractCommand, WritesEveryEntryByteForByte) {
  // One program run per entry. The checks are all EXPECTs, so a bad entry does not hide the
  // results of those after it.
  for (const sample::SampleEntry& entry : sample::SampleEntries()) {
    OutputPath output("extract-entry.bin");
    const ProgramResult result = RunZipgfx({"extract", kSample, entry.name, "-o", output.Narrow()});
    EXPECT_EQ(result.exitCode, 0u) << entry.name << ": " << result.err;
    EXPECT_EQ(result.err, "") << entry.name;
    // With an output file given, nothing may go to standard output, not even a status line.
    EXPECT_TRUE(result.out.empty()) << entry.name;
    EXPECT_EQ(ReadWholeFile(output.Wide()), entry.data) << entry.name << (entry.deflate ? " (deflated)" : " (stored)");
  }
}

TEST(ExtractCommand, WithoutOutputFileWritesStandardOutputUntranslated) {
  const std::string readme = sample::ReadmeText();
  // A text-mode standard output would turn \r\n into \r\r\n, which the exact comparison below
  // would catch.
  ASSERT_NE(readme.find("\r\n"), std::string::npos) << "the text should carry CR LF line ends to show no translation";
  const ProgramResult result = RunZipgfx({"extract", kSample, sample::kReadmeName});
  EXPECT_EQ(result.exitCode, 0u) << result.err;
  EXPECT_EQ(result.out, Bytes(readme.begin(), readme.end()));

  // The same check with binary data. The output is held as bytes, so a zero byte does not cut the
  // comparison short.
  const ProgramResult binary = RunZipgfx({"extract", kSample, sample::kBadge24Name});
  EXPECT_EQ(binary.exitCode, 0u) << binary.err;
  EXPECT_EQ(binary.out, sample::MakeBadgeBmp24());
}

TEST(ExtractCommand, MatchesEntryNamesWithoutRegardToCase) {
  OutputPath output("extract-case.bmp");
  // Also the one place here that uses the long form --output instead of -o.
  const ProgramResult result = RunZipgfx({"extract", kSample, "IMAGES/Badge.BMP", "--output", output.Narrow()});
  EXPECT_EQ(result.exitCode, 0u) << result.err;
  EXPECT_EQ(ReadWholeFile(output.Wide()), sample::MakeBadgeBmp565());
}

TEST(ExtractCommand, TakesNonAsciiArchiveAndOutputPaths) {
  // The names mix Latin letters outside ASCII, Japanese characters and, in the output path, an
  // emoji that takes a surrogate pair in UTF-16.
  const std::wstring archive = WideOf("tmp\\ärchiv-日本-ß.zip");
  ASSERT_TRUE(CopyFileW(WideOf(kSample).c_str(), archive.c_str(), FALSE)) << GetLastError();
  OutputPath output("ausgabe-ü-😀.txt");
  const ProgramResult result =
      RunZipgfx(std::vector<std::wstring>{L"extract", archive, L"readme.txt", L"-o", output.Wide()});
  // Unlike the output file, the copied archive has no object to delete it, so it goes as soon as
  // the program has ended.
  RemoveFile(archive);
  EXPECT_EQ(result.exitCode, 0u) << result.err;
  const std::string readme = sample::ReadmeText();
  EXPECT_EQ(ReadWholeFile(output.Wide()), Bytes(readme.begin(), readme.end()));
}

TEST(ExtractCommand, NonAsciiPathsReachTheMessageIntact) {
  const ProgramResult result = RunZipgfx({"extract", "tmp/nicht-da-ö.zip", "readme.txt"});
  EXPECT_EQ(result.exitCode, 1u);
  // The path must come back exactly as typed, forward slash included, and in UTF-8.
  EXPECT_EQ(result.err, "zipgfx: cannot open archive tmp/nicht-da-ö.zip\n");
}

TEST(ExtractCommand, DoubleDashEndsTheOptions) {
  // After the double dash, -o is an entry name. The error must therefore be about a missing entry
  // called -o, not about an option without its value.
  const ProgramResult result = RunZipgfx({"extract", kSample, "--", "-o"});
  EXPECT_EQ(result.exitCode, 1u);
  EXPECT_NE(result.err.find("cannot extract -o from archive"), std::string::npos) << result.err;
}

}  // namespace
