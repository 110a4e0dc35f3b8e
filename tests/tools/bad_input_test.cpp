// What a user sees for bad input: one clear line on standard error, a non-zero
// exit status (1 for a failing archive, entry, bitmap or file, 2 for a wrong
// command line) and no output file.
#include <gtest/gtest.h>

#include "sample/sample_content.h"
#include "support/zip_builder.h"
#include "tools/program_runner.h"

namespace {

using namespace zipgfx_test;
namespace sample = zipgfx::sample;

// One run of the program and what it must give. The label goes into each failure message, since
// all rows of a table share one test.
struct BadCase {
  const char* label;
  std::vector<std::string> arguments;  // OUT, SAMPLE, DAMAGED, NOTZIP, SHORTBMP are replaced
  DWORD exitCode;
  // Searched for anywhere in standard error, so a fragment is enough. A trailing newline in it
  // pins the end of the line: "archive tmp\n" does not match a longer path.
  const char* message;  // what standard error must hold
};

// Makes the faulty input files before each test and runs table rows against the program.
// googletest builds a new fixture object for each test, so no test sees another's files.
class BadInput : public ::testing::Test {
 protected:
  // An archive whose entry fails its CRC-32 check, and a file that is no archive.
  void SetUp() override {
    ZipLayout layout;
    Bytes damaged = ZipBuilder().Add("data.txt", MakeText(3000), 8).Build(&layout);
    // Flipping the lowest bit is sure to give a different CRC-32, whatever the text. The offsets
    // 16 here and 14 below are those of the CRC field in the central and the local header.
    const std::uint32_t crc = Get32(damaged, layout.centralHeaderOffsets[0] + 16) ^ 1;
    // Both headers get the same wrong value, so they agree with each other and the deflated data
    // is intact: only comparing the CRC-32 with the extracted bytes can reveal the fault.
    Patch32(&damaged, layout.localHeaderOffsets[0] + 14, crc);
    Patch32(&damaged, layout.centralHeaderOffsets[0] + 16, crc);
    damaged_ = std::make_unique<TempFile>(damaged);
    // "BM" and the start of a header, cut off before the pixel rows.
    Bytes shortBmp = BytesOf("BM");
    // The two headers of a usual BMP take 14 + 40 = 54 bytes, so 40 bytes end inside the second
    // one.
    shortBmp.resize(40, 0);
    // Width at 18 and height at 22 promise 16 x 16 pixels that are not there.
    Patch32(&shortBmp, 18, 16);
    Patch32(&shortBmp, 22, 16);
    // The archive around it is sound, so extracting works and the failure must come from loading
    // the bitmap. That is why its rows expect "cannot load" and not "cannot extract".
    shortBmp_ = std::make_unique<TempFile>(ZipBuilder().Add("short.bmp", shortBmp).Build());
    // The name ends in .zip, so only the content can give it away.
    notZip_ = std::make_unique<TempFile>(BytesOf("plain text, not an archive\n"), ".zip");
  }

  // Swaps placeholders for paths known only at run time. An argument is replaced only when it
  // equals the placeholder as a whole, so "tmp/no-such-folder/out.txt" and option values pass
  // through unchanged, as does a misspelt placeholder.
  std::vector<std::string> Substitute(const std::vector<std::string>& arguments, const std::string& out) const {
    std::vector<std::string> result;
    for (const std::string& argument : arguments) {
      if (argument == "OUT")
        result.push_back(out);
      else if (argument == "SAMPLE")
        result.push_back(sample::kArchiveName);
      else if (argument == "DAMAGED")
        result.push_back(damaged_->Path());
      else if (argument == "NOTZIP")
        result.push_back(notZip_->Path());
      else if (argument == "SHORTBMP")
        result.push_back(shortBmp_->Path());
      else
        result.push_back(argument);
    }
    return result;
  }

  // Uses EXPECT throughout, so one bad row reports all its differences and the rows after it still
  // run.
  void Check(const BadCase& c) {
    // All rows share this name, and the last check fails if such a file exists after the run,
    // whichever run made it.
    OutputPath output("bad-input-output.bmp");
    const ProgramResult result = RunZipgfx(Substitute(c.arguments, output.Narrow()));
    EXPECT_EQ(result.exitCode, c.exitCode) << c.label << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos)
        << c.label << ": standard error is \"" << result.err << "\", wanted \"" << c.message << "\"";
    // Position 0 means that standard error starts with the name; empty output gives npos and fails
    // as well.
    EXPECT_EQ(result.err.find("zipgfx"), 0u) << c.label << ": the message names the program";
    // Matters most for the row that extracts to standard output: a failed entry must not leave
    // part of its bytes there.
    EXPECT_TRUE(result.out.empty()) << c.label;
    // Says something only for rows that pass OUT; in the others the program is never given this
    // path.
    EXPECT_FALSE(FileExists(output.Wide())) << c.label << ": an output file was left";
  }

  // Pointers, because a TempFile cannot be copied and needs its bytes when constructed, which
  // SetUp has only later. The files go with the fixture.
  std::unique_ptr<TempFile> damaged_;
  std::unique_ptr<TempFile> notZip_;
  std::unique_ptr<TempFile> shortBmp_;
};

TEST_F(BadInput, ArchivesEntriesAndBitmapsThatFail) {
  // The message shows which step failed: "cannot open" the archive, "cannot extract" the entry, or
  // "cannot load" it as a bitmap. DAMAGED given to bitmap must fail at extracting, though data.txt
  // is no BMP either. Messages about temporary files stop at "tmp/", as the rest of the name is
  // not fixed here.
  const BadCase cases[] = {
      {"missing archive",
       {"extract", "tmp/no-such.zip", "readme.txt", "-o", "OUT"},
       1,
       "zipgfx: cannot open archive tmp/no-such.zip\n"},
      {"not an archive", {"extract", "NOTZIP", "readme.txt", "-o", "OUT"}, 1, "cannot open archive tmp/"},
      {"a folder as archive", {"extract", "tmp", "readme.txt", "-o", "OUT"}, 1, "cannot open archive tmp\n"},
      {"missing entry",
       {"extract", "SAMPLE", "images/none.bmp", "-o", "OUT"},
       1,
       "zipgfx: cannot extract images/none.bmp from archive zipgfx-sample.zip"},
      {"missing entry to standard output", {"extract", "SAMPLE", "none.txt"}, 1, "cannot extract none.txt"},
      {"entry failing its CRC", {"extract", "DAMAGED", "data.txt", "-o", "OUT"}, 1, "cannot extract data.txt"},
      {"bitmap: missing archive",
       {"bitmap", "tmp/no-such.zip", "a.bmp", "-o", "OUT"},
       1,
       "cannot open archive tmp/no-such.zip"},
      {"bitmap: missing entry",
       {"bitmap", "SAMPLE", "images/none.bmp", "-o", "OUT"},
       1,
       "cannot extract images/none.bmp"},
      {"bitmap: entry that is no BMP",
       {"bitmap", "SAMPLE", "readme.txt", "-o", "OUT"},
       1,
       "zipgfx: cannot load readme.txt from archive zipgfx-sample.zip as a bitmap\n"},
      {"bitmap: BMP cut short",
       {"bitmap", "SHORTBMP", "short.bmp", "-o", "OUT"},
       1,
       "cannot load short.bmp from archive tmp/"},
      {"render: BMP cut short",
       {"render", "-o", "OUT", "--size", "8x8", "--image", "SHORTBMP", "short.bmp", "0", "0"},
       1,
       "cannot load short.bmp from archive tmp/"},
      {"bitmap: damaged entry", {"bitmap", "DAMAGED", "data.txt", "-o", "OUT"}, 1, "cannot extract data.txt"},
      {"render: missing archive",
       {"render", "-o", "OUT", "--size", "8x8", "--image", "tmp/no-such.zip", "a.bmp", "0", "0"},
       1,
       "cannot open archive tmp/no-such.zip"},
      {"render: entry that is no BMP",
       {"render", "-o", "OUT", "--size", "8x8", "--gradient", "1", "#000000", "#FFFFFF", "--image", "SAMPLE",
        "readme.txt", "0", "0"},
       1,
       "cannot load readme.txt from archive zipgfx-sample.zip as a bitmap"},
      {"output into a missing folder",
       {"extract", "SAMPLE", "readme.txt", "-o", "tmp/no-such-folder/out.txt"},
       1,
       "cannot create tmp/no-such-folder/out.txt"},
  };
  for (const BadCase& c : cases) Check(c);
}

// Status 2 sets a wrong command line apart from the failing inputs above, which give 1.
TEST_F(BadInput, CommandLinesThatAreWrong) {
  // Rows that name an archive use the sample, so the complaint can only be about the command line.
  // Numbers sit just past a limit: types 0 and 10 around 1 to 9, position 2147483648 one above the
  // largest 32-bit integer. The far rectangle has X and W that fit singly, but 2147483000 + 1000 =
  // 2147484000 exceeds 2147483647. "-8x8" must be taken as the value of --size, not as an unknown
  // option.
  const BadCase cases[] = {
      {"no command", {}, 2, "zipgfx: needs a command"},
      {"unknown command", {"frobnicate"}, 2, "zipgfx: unknown command frobnicate\n(zipgfx --help"},
      {"extract: no entry", {"extract", "SAMPLE"}, 2, "zipgfx extract: needs an ARCHIVE and an ENTRY"},
      {"extract: extra argument", {"extract", "SAMPLE", "readme.txt", "more"}, 2, "unexpected argument more"},
      {"extract: unknown option", {"extract", "SAMPLE", "readme.txt", "--fast"}, 2, "unknown option --fast"},
      {"extract: -o without a file", {"extract", "SAMPLE", "readme.txt", "-o"}, 2, "-o needs a FILE"},
      {"bitmap: no output", {"bitmap", "SAMPLE", "images/badge.bmp"}, 2, "zipgfx bitmap: needs -o OUT.bmp"},
      {"render: no size", {"render", "-o", "OUT"}, 2, "zipgfx render: needs --size WxH"},
      {"render: no output", {"render", "--size", "8x8"}, 2, "needs -o OUT.bmp"},
      {"size zero", {"render", "-o", "OUT", "--size", "0x8"}, 2, "bad size 0x8"},
      {"size without height", {"render", "-o", "OUT", "--size", "8x"}, 2, "bad size 8x"},
      {"size in words", {"render", "-o", "OUT", "--size", "big"}, 2, "bad size big"},
      {"size too large", {"render", "-o", "OUT", "--size", "16385x10"}, 2, "bad size 16385x10"},
      {"size negative", {"render", "-o", "OUT", "--size", "-8x8"}, 2, "bad size -8x8"},
      {"colour too short",
       {"render", "-o", "OUT", "--size", "8x8", "--gradient", "1", "#12345", "#000000"},
       2,
       "bad colour #12345: expected #RRGGBB"},
      {"colour without #",
       {"render", "-o", "OUT", "--size", "8x8", "--gradient", "1", "123456", "#000000"},
       2,
       "bad colour 123456"},
      {"colour not hex",
       {"render", "-o", "OUT", "--size", "8x8", "--gradient", "1", "#000000", "#GG0000"},
       2,
       "bad colour #GG0000"},
      {"colour by name",
       {"render", "-o", "OUT", "--size", "8x8", "--image", "SAMPLE", "images/badge.bmp", "0", "0", "--key", "red"},
       2,
       "bad colour red"},
      {"gradient type 0",
       {"render", "-o", "OUT", "--size", "8x8", "--gradient", "0", "#000000", "#FFFFFF"},
       2,
       "bad gradient type 0: expected 1 to 9"},
      {"gradient type 10",
       {"render", "-o", "OUT", "--size", "8x8", "--gradient", "10", "#000000", "#FFFFFF"},
       2,
       "bad gradient type 10"},
      {"gradient rectangle cut short",
       {"render", "-o", "OUT", "--size", "8x8", "--gradient", "1", "#000000", "#FFFFFF", "1", "2"},
       2,
       "--gradient's rectangle needs X Y W H"},
      {"gradient rectangle past the integers",
       {"render", "-o", "OUT", "--size", "8x8", "--gradient", "1", "#000000", "#FFFFFF", "2147483000", "0", "1000",
        "1"},
       2,
       "reaches too far"},
      {"image position not a number",
       {"render", "-o", "OUT", "--size", "8x8", "--image", "SAMPLE", "images/badge.bmp", "left", "0"},
       2,
       "--image needs whole numbers X Y"},
      {"image position past 32 bits",
       {"render", "-o", "OUT", "--size", "8x8", "--image", "SAMPLE", "images/badge.bmp", "2147483648", "0"},
       2,
       "--image needs whole numbers X Y"},
      {"key before any image",
       {"render", "-o", "OUT", "--size", "8x8", "--key", "#000000"},
       2,
       "--key must follow an --image"},
      {"clip after a gradient",
       {"render", "-o", "OUT", "--size", "8x8", "--gradient", "1", "#000000", "#FFFFFF", "--clip", "0", "0", "1", "1"},
       2,
       "--clip must follow an --image"},
      {"key and transparent",
       {"render", "-o", "OUT", "--size", "8x8", "--image", "SAMPLE", "images/badge.bmp", "0", "0", "--transparent",
        "--key", "#000000"},
       2,
       "one of --transparent and --key"},
      {"clip cut short",
       {"render", "-o", "OUT", "--size", "8x8", "--image", "SAMPLE", "images/badge.bmp", "0", "0", "--clip", "0", "0"},
       2,
       "--clip needs four whole numbers"},
      {"render: stray word", {"render", "-o", "OUT", "--size", "8x8", "stray"}, 2, "unexpected argument stray"},
  };
  for (const BadCase& c : cases) Check(c);
}

// Complements the check for leftover files: a failing run must neither create the output nor
// truncate or delete one that was there.
TEST_F(BadInput, AFailureLeavesAnEarlierFileAlone) {
  OutputPath output("bad-input-earlier.txt");
  const std::string earlier = "written before";
  {
    // Closed again before the program runs, so that the text is on disk and no open handle gets in
    // the program's way.
    std::FILE* file = _wfopen(output.Wide().c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(earlier.data(), 1, earlier.size(), file);
    std::fclose(file);
  }
  const ProgramResult result = RunZipgfx({"extract", sample::kArchiveName, "none.txt", "-o", output.Narrow()});
  // Without this, a run that wrote nothing yet claimed success would pass.
  EXPECT_EQ(result.exitCode, 1u);
  EXPECT_EQ(ReadWholeFile(output.Wide()), Bytes(earlier.begin(), earlier.end()));
}

// Needs no input files and so no fixture. Asked-for help is the reverse of an error: status 0,
// text on standard output, nothing on standard error.
TEST(HelpText, EveryCommandExplainsItsArguments) {
  // The last row puts -h after an option and without the required --size, so help must win over
  // the complaint about a missing argument. Its text is looked for deep in the help, not in the
  // usage line.
  const struct {
    std::vector<std::string> arguments;
    const char* usage;
  } cases[] = {
      {{"--help"}, "usage: zipgfx COMMAND"},
      {{"help"}, "usage: zipgfx COMMAND"},
      {{"extract", "--help"}, "usage: zipgfx extract ARCHIVE ENTRY [-o FILE]"},
      {{"bitmap", "--help"}, "usage: zipgfx bitmap ARCHIVE ENTRY -o OUT.bmp [--raw]"},
      {{"render", "--help"}, "usage: zipgfx render -o OUT.bmp --size WxH"},
      {{"render", "-o", "x.bmp", "-h"}, "DrawImageTransparentExWithClip"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = RunZipgfx(c.arguments);
    // The output is captured as bytes; a string is needed to search it and to print it on failure.
    const std::string out(result.out.begin(), result.out.end());
    EXPECT_EQ(result.exitCode, 0u) << c.usage;
    EXPECT_NE(out.find(c.usage), std::string::npos) << c.usage << " not in:\n" << out;
    EXPECT_EQ(result.err, "") << c.usage;
  }
}

TEST(HelpText, VersionIsTheProjectVersion) {
  const ProgramResult result = RunZipgfx(std::vector<std::string>{"--version"});
  EXPECT_EQ(result.exitCode, 0u);
  // The macro must be a string literal, as it is joined with its neighbours at compile time:
  // "1.2.3" would give "zipgfx 1.2.3\n". The whole output is compared, so any extra line fails.
  EXPECT_EQ(std::string(result.out.begin(), result.out.end()), "zipgfx " ZIPGFX_EXPECTED_VERSION "\n");
}

}  // namespace
