// The check command's report, made in this process from the library's code as the
// native zipgfx makes it: the reasons it gives, its warnings, its command line and
// exit status, and JSON that parses with a reason for every refusal, over every
// archive the check is held to (natively under AddressSanitizer and UBSan too).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp/lying_bmps.h"
#include "check_command.h"
#include "support/bmp_builder.h"
#include "support/json_value.h"
#include "support/test_files.h"
#include "support/zip_builder.h"
#include "tools/check_fixtures.h"
#include "utf.h"

namespace {

using namespace zipgfx_test;
using zipgfx::check::CommandOutput;

// What one run of the command leaves behind. The json member keeps its default value unless the
// command line asked for --json.
struct CheckRun {
  int exitCode = 0;
  CommandOutput output;
  JsonValue json;  // with --json
};

// Runs the command in this process, from arguments to exit status. Arguments are given as UTF-8
// and widened to UTF-16, the form the parser takes. With --json, output that does not parse fails
// the calling test here, so the tests can go straight to the values.
CheckRun Check(const std::vector<std::string>& arguments) {
  std::vector<zipgfx::WideString> wide;
  for (const std::string& argument : arguments) wide.push_back(zipgfx::check::Utf16Of(argument));
  CheckRun run;
  zipgfx::check::CheckCommandLine line;
  // When the parser returns false the run is already settled: it has set the exit code and the
  // text itself, as for a missing archive or --help, and the command must not run.
  if (zipgfx::check::ParseCheckCommandLine(wide, &line, &run.output, &run.exitCode)) {
    run.exitCode = zipgfx::check::RunCheckCommand(line, nullptr, &run.output);
  }
  if (line.json) {
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return a CheckRun.
    EXPECT_TRUE(ParseJson(run.output.out, &run.json, &error)) << error << "\n" << run.output.out;
  }
  return run;
}

// The entry objects of a --json report (the first object is the archive).
const JsonValue& Entry(const CheckRun& run, std::size_t index) { return run.json.items.at(index + 1); }

// Names in report order, so a test can compare the whole list and catch a warning too many as well
// as one missing.
std::vector<std::string> WarningNames(const JsonValue& entry) {
  std::vector<std::string> names;
  for (const JsonValue& warning : entry["warnings"].items) names.push_back(warning["name"].text);
  return names;
}

// The archive Info-ZIP made: a newcomer learns both reasons from the lines alone.
TEST(CheckReport, AnEncryptedEntryAndSixteenBitRunLengthsSayWhy) {
  const std::string archive = FixturePath("check/infozip-encrypted-and-rle16.zip");
  const CheckRun text = Check({archive});
  EXPECT_EQ(text.exitCode, zipgfx::check::kExitRefused);
  const std::string& out = text.output.out;
  EXPECT_NE(out.find("secret.txt (#0, deflated, 67 -> 480 bytes): refused [encrypted]: the entry is encrypted"),
            std::string::npos)
      << out;
  // Being handed out and making a bitmap are separate verdicts: this entry's bytes come out whole,
  // yet neither bitmap path takes them.
  EXPECT_NE(out.find("rle16.bmp (#1, deflated, 34 -> 70 bytes): handed out; BMP 4 x 2, 16-bit BI_RLE8, 40-byte "
                     "Windows header, first stored row at the top: both paths refuse it [bad-16-bit-compression]: "
                     "16-bit rows are read as BI_RGB, BI_BITFIELDS or BI_ALPHABITFIELDS only"),
            std::string::npos)
      << out;
  // The one entry handed out is rle16.bmp, which still counts as 0 converted.
  EXPECT_NE(out.find("2 entries checked: 1 handed out, 1 refused; 1 BMP entry, 0 converted; 0 warnings\n"),
            std::string::npos)
      << out;

  const CheckRun json = Check({"--json", archive});
  EXPECT_EQ(json.exitCode, zipgfx::check::kExitRefused);
  // The archive object and two entries. Asserted, because Entry reads with at(), which throws when
  // the index is past the end.
  ASSERT_EQ(json.json.items.size(), 3u);
  EXPECT_EQ(json.json.items[0]["kind"].text, "archive");
  EXPECT_TRUE(json.json.items[0]["opens"].boolean);
  EXPECT_EQ(Entry(json, 0)["reason"].text, "encrypted");
  EXPECT_FALSE(Entry(json, 0)["handed_out"].boolean);
  // 9 is 1 + 8: bit 0 marks encryption and bit 3 the data descriptor.
  EXPECT_EQ(Entry(json, 0)["flags"].number, 9) << "encrypted, with a data descriptor";
  const JsonValue& bitmap = Entry(json, 1)["bitmap"];
  EXPECT_TRUE(Entry(json, 1)["handed_out"].boolean);
  EXPECT_EQ(bitmap["bit_count"].number, 16);
  EXPECT_EQ(bitmap["compression_name"].text, "BI_RLE8");
  EXPECT_EQ(bitmap["first_row"].text, "top");
  EXPECT_EQ(bitmap["converted"]["reason"].text, "bad-16-bit-compression");
  EXPECT_EQ(bitmap["raw"]["reason"].text, "bad-16-bit-compression");
}

// Two names that differ only in case share one key, and the later entry holds it. The earlier one
// can then be reached by no name, which counts as a refusal even though its data is sound.
TEST(CheckReport, NamesThatFoldOntoOneSayWhichIsFound) {
  TempFile file(ZipBuilder()
                    .Add("Images/Logo.BMP", Make565(2, 1, {{1, 2}}))
                    .Add("images/logo.bmp", Make565(2, 1, {{3, 4}}))
                    .Build());
  const CheckRun run = Check({"--json", file.Path()});
  EXPECT_EQ(run.exitCode, zipgfx::check::kExitRefused) << "the first entry is not handed out";
  EXPECT_EQ(Entry(run, 0)["reason"].text, "name-taken");
  EXPECT_TRUE(Entry(run, 0)["found_under"].items.empty());
  // The first entry's own name finds entry 1, so the report can point to the one that took its
  // place.
  EXPECT_EQ(Entry(run, 0)["readings"].items.at(0)["finds"].number, 1);
  EXPECT_TRUE(Entry(run, 1)["handed_out"].boolean);
  EXPECT_EQ(WarningNames(Entry(run, 1)), (std::vector<std::string>{"name-shared"}));
  // Asked by the first entry's name, the check reports the entry it finds.
  const CheckRun named = Check({"--json", file.Path(), "IMAGES/LOGO.BMP"});
  // Only the entries asked for count towards the status, so the same archive that was refused
  // above passes here.
  EXPECT_EQ(named.exitCode, zipgfx::check::kExitAllHandedOut);
  ASSERT_EQ(named.json.items.size(), 2u);
  // The index is the entry's place in the archive, not in the report: it is 1 here though this is
  // the report's first entry.
  EXPECT_EQ(Entry(named, 0)["index"].number, 1);
  EXPECT_EQ(Entry(named, 0)["requested"].text, "IMAGES/LOGO.BMP");
}

// The bytes C3 BC are one letter when read as UTF-8 and two characters when each byte is read
// alone, so the entry has two different names, and a host may ask by either.
TEST(CheckReport, ANameWithTwoReadingsIsFoundUnderBoth) {
  TempFile file(ZipBuilder()
                    .Add("gr\xC3\xBC"
                         "n.bmp",
                         Make565(2, 1, {{1, 2}}))
                    .Build());
  const CheckRun run = Check({"--json", file.Path()});
  EXPECT_EQ(run.exitCode, zipgfx::check::kExitAllHandedOut);
  EXPECT_EQ(Entry(run, 0)["found_under"].items.size(), 2u);
  EXPECT_EQ(Entry(run, 0)["readings"].items.at(1)["kind"].text, "utf-8");
  EXPECT_EQ(WarningNames(Entry(run, 0)), (std::vector<std::string>{"two-readings"}));
}

// Each of these entries is handed out and converted, so what is tested is the warnings alone. The
// order of the Add calls fixes the index by which each entry is checked below.
TEST(CheckReport, BitmapsThatLoadButSurpriseAHostAreWarnedOf) {
  // 5-5-5 rows, which the raw path hands over as 5-6-5.
  const Bytes rgb555 = Good16();
  // Two colours declared, room for one before the rows.
  BmpSpec table;
  table.width = 2;
  table.bitCount = 8;
  table.clrUsed = 2;
  table.colors = ColorTable({{0, 0, 0xFF}, {0, 0xFF, 0}});
  table.rows = IndexRows({{0, 1}}, 8);
  Bytes shortTable = MakeBmp(table);
  // The headers take 14 + 40 = 54 bytes and one colour takes 4, so the rows are said to begin at
  // 58. Two colours would end at 62, which puts the second one inside the rows. The offset is
  // patched after MakeBmp has laid out the file.
  Patch32(&shortTable, kOffBitsAt, 54 + 4);
  // CheckRun lengths of 16384 x 8192 pixels: a 256 MiB bitmap from a stream of two bytes.
  BmpSpec large;
  // 16384 x 8192 is 134,217,728 pixels, and at two bytes each that makes the 256 MiB.
  large.width = 16384;
  large.height = 8192;
  large.bitCount = 8;
  // Compression 1 is BI_RLE8, which lets a stream of any length stand for the full size.
  large.compression = 1;
  large.colors = ColorTable({{0, 0, 0}});
  large.clrUsed = 1;
  // In BI_RLE8 the pair 00 01 is the end-of-bitmap mark, so the stream ends without setting a
  // pixel.
  large.rows = {0x00, 0x01};
  TempFile file(ZipBuilder()
                    .Add("555.bmp", rgb555)
                    .Add("short-table.bmp", shortTable)
                    .Add("large.bmp", MakeBmp(large), 8)
                    .Add("565.bmp", Make565(2, 1, {{1, 2}}))
                    .Build());
  const CheckRun run = Check({"--json", file.Path()});
  // Warnings do not touch the exit status: three of the four entries carry one and the run still
  // succeeds.
  EXPECT_EQ(run.exitCode, zipgfx::check::kExitAllHandedOut) << run.output.out;
  EXPECT_EQ(WarningNames(Entry(run, 0)), (std::vector<std::string>{"raw-differs"}));
  EXPECT_EQ(Entry(run, 0)["bitmap"]["layout"].text, "5-5-5");
  EXPECT_EQ(WarningNames(Entry(run, 1)), (std::vector<std::string>{"offbits-in-color-table"}));
  EXPECT_EQ(WarningNames(Entry(run, 2)), (std::vector<std::string>{"large-for-32-bit-hosts"}));
  EXPECT_TRUE(WarningNames(Entry(run, 3)).empty()) << "5-6-5 rows are handed over as they are";
}

TEST(CheckReport, AnArchiveThatDoesNotOpenSaysWhy) {
  TempFile text(BytesOf("plain text, not an archive\n"));
  const CheckRun run = Check({text.Path()});
  EXPECT_EQ(run.exitCode, zipgfx::check::kExitRefused);
  // The whole output is compared, so an archive that does not open gives this line and no summary
  // after it.
  EXPECT_EQ(run.output.out, text.Path() +
                                ": does not open [no-end-record]: no end of central directory record begins within "
                                "the file's last 65,534 bytes\n");
  // With no entries nothing comes before the end record, so it sits at offset 0 and the archive is
  // refused for that.
  TempFile empty(ZipBuilder().Build());
  const CheckRun emptyRun = Check({"--json", empty.Path()});
  EXPECT_EQ(emptyRun.json.items.at(0)["reason"].text, "end-record-at-start");
  // Null rather than 0, so a reader can tell an archive that was not opened from one that holds
  // nothing.
  EXPECT_TRUE(emptyRun.json.items.at(0)["entries"].IsNull());
}

TEST(CheckReport, AnEntryNamedThatIsNotThereIsRefused) {
  TempFile file(ZipBuilder().Add("a.txt", BytesOf("a")).Build());
  // The -- ends the options, so a name that begins with a dash is taken as an entry.
  const CheckRun run = Check({file.Path(), "--", "-b.txt"});
  EXPECT_EQ(run.exitCode, zipgfx::check::kExitRefused);
  EXPECT_NE(run.output.out.find("-b.txt: refused [not-found]: no entry has that name"), std::string::npos)
      << run.output.out;
  // Names given on the command line are matched without regard to case, so A.TXT finds a.txt.
  EXPECT_EQ(Check({file.Path(), "A.TXT"}).exitCode, zipgfx::check::kExitAllHandedOut);
}

TEST(CheckReport, AWalkThatEndsEarlySaysHowManyHeadersItDidNotRead) {
  ZipLayout layout;
  Bytes bytes = ZipBuilder().Add("a.txt", BytesOf("a")).Add("b.txt", BytesOf("b")).Build(&layout);
  // Both counts in the end record are raised from 2 to 4, so that they still agree with each other
  // while the directory holds only two headers.
  Patch16(&bytes, layout.endRecordOffset + kEndEntriesOnDisk, 4);
  Patch16(&bytes, layout.endRecordOffset + kEndTotalEntries, 4);
  TempFile file(bytes);
  const CheckRun run = Check({"--json", file.Path()});
  const JsonValue& archive = run.json.items.at(0);
  EXPECT_EQ(archive["entries"].number, 4);
  // The walk reads two headers, fails at the third and stops. The failed one counts as walked but
  // not as indexed, and the fourth is never tried: 4 declared, 3 walked, 2 indexed.
  EXPECT_EQ(archive["walked"].number, 3);
  EXPECT_EQ(archive["indexed"].number, 2);
  EXPECT_EQ(WarningNames(archive), (std::vector<std::string>{"walk-ended"}));
  EXPECT_EQ(Entry(run, 2)["reason"].text, "header-past-end");
  // No header could be read at that place, so there is no name to report, but the entry object is
  // still there to carry the reason.
  EXPECT_TRUE(Entry(run, 2)["name"].IsNull());
}

TEST(CheckReport, AWrongCommandLineGetsTheUsageStatus) {
  const CheckRun none = Check({});
  EXPECT_EQ(none.exitCode, zipgfx::check::kExitUsage);
  EXPECT_EQ(none.output.err, "zipgfx check: needs an ARCHIVE\n(zipgfx check --help explains the arguments)\n");
  const CheckRun unknown = Check({"--xml", "a.zip"});
  EXPECT_EQ(unknown.exitCode, zipgfx::check::kExitUsage);
  EXPECT_EQ(unknown.output.err, "zipgfx check: unknown option --xml\n(zipgfx check --help explains the arguments)\n");
  // Help is a success and wins over the archive named before it; the usage text is printed instead
  // of a report.
  const CheckRun help = Check({"a.zip", "--help"});
  EXPECT_EQ(help.exitCode, zipgfx::check::kExitAllHandedOut);
  // rfind from position 0 can match only at the start, so this asks whether the output begins with
  // the usage line.
  EXPECT_EQ(help.output.out.rfind("usage: zipgfx check ARCHIVE [ENTRY...] [--json]\n", 0), 0u);
}

// Every archive the check is held to: JSON that parses, an entry object for each
// header walked, and for every refusal a reason the library names.
TEST(CheckReport, EveryFixtureGivesJsonWithAReasonForEveryRefusal) {
  const std::vector<CheckFixture> fixtures = CheckFixtures("tmp/check-report");
  WriteCheckFixtures(fixtures);
  for (const CheckFixture& fixture : fixtures) {
    const CheckRun run = Check({"--json", fixture.path});
    ASSERT_FALSE(run.json.items.empty()) << fixture.path;
    const JsonValue& archive = run.json.items[0];
    // A refusal must carry a reason string, and "unknown" does not count as one.
    auto named = [&](const JsonValue& object, const std::string& what) {
      EXPECT_EQ(object["reason"].kind, JsonValue::Kind::kString) << fixture.path << ": " << what;
      EXPECT_NE(object["reason"].text, "unknown") << fixture.path << ": " << what;
    };
    if (!archive["opens"].boolean) named(archive, "archive");
    // The first object is the archive, so the others must number the headers walked, including
    // those that were not indexed.
    EXPECT_EQ(run.json.items.size() - 1, static_cast<std::size_t>(archive["walked"].number)) << fixture.path;
    // Exit status 0 exactly when everything checked is handed out, and converted.
    bool allHandedOut = archive["opens"].boolean;
    for (std::size_t i = 1; i < run.json.items.size(); ++i) {
      const JsonValue& entry = run.json.items[i];
      if (!entry["handed_out"].boolean) named(entry, "entry " + std::to_string(i - 1));
      allHandedOut = allHandedOut && entry["handed_out"].boolean;
      if (entry["bitmap"].IsNull()) continue;
      // Both paths need a reason when they refuse, but only the converted path counts towards the
      // status below. A BMP refused on the raw path alone still leaves the run at
      // kExitAllHandedOut.
      for (const char* path : {"converted", "raw"}) {
        if (!entry["bitmap"][path]["made"].boolean) named(entry["bitmap"][path], path);
      }
      allHandedOut = allHandedOut && entry["bitmap"]["converted"]["made"].boolean;
    }
    EXPECT_EQ(run.exitCode, allHandedOut ? zipgfx::check::kExitAllHandedOut : zipgfx::check::kExitRefused)
        << fixture.path;
  }
}

}  // namespace
