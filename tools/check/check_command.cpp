/*
 * Turns the check command's arguments into a CheckCommandLine, and that into a report and an exit
 * status. Nothing here prints: both functions fill a CommandOutput, which the caller writes out.
 * Parsing comes first, and the check may run only when it returns true; after false, output
 * already holds the help or the message and the line is incomplete.
 */
#include "check_command.h"

#include "report_output.h"
#include "utf.h"

namespace zipgfx::check {
namespace {

constexpr char kHelp[] =
    "usage: zipgfx check ARCHIVE [ENTRY...] [--json]\n"
    "\n"
    "Tells whether the library opens the ZIP archive ARCHIVE and hands out each entry\n"
    "of its directory (or each ENTRY named), and if not, why: for each entry its name\n"
    "as the library reads it, its method and sizes, whether UnzipFile hands it out and,\n"
    "for an entry that begins with \"BM\", the layout and what each path of UnzipBitmap\n"
    "makes of it. Warnings tell what loads but may surprise a host. zipgfx.exe asks\n"
    "zipgfx.dll for every verdict as well; the native zipgfx has the library's code.\n"
    "\n"
    "  --json   a JSON array instead: the archive, then one object per entry\n"
    "  --       ends the options, for an ENTRY that begins with a dash\n"
    "\n"
    "Exit status: 0 when every entry checked is handed out and every BMP entry\n"
    "converted, 1 when something is refused, 2 when the command line is wrong.\n";

int Usage(const std::string& message, CommandOutput* output) {
  output->err = "zipgfx check: " + message + "\n(zipgfx check --help explains the arguments)\n";
  return kExitUsage;
}

}  // namespace

bool ParseCheckCommandLine(const std::vector<WideString>& arguments, CheckCommandLine* line, CommandOutput* output,
                           int* exitCode) {
  std::vector<WideString> positional;
  bool optionsEnded = false;
  for (const WideString& argument : arguments) {
    const std::string text = Utf8Of(argument);
    // A lone "-" is too short to be an option, and after "--" nothing is one, so "-- -a.zip" names
    // the archive -a.zip. The UTF-8 text serves only for comparing; the UTF-16 argument itself is
    // kept.
    if (optionsEnded || text.size() < 2 || text[0] != '-') {
      positional.push_back(argument);
    } else if (text == "--") {
      optionsEnded = true;
    } else if (text == "--help" || text == "-h") {
      // Arguments are taken in order and the first that ends the parse wins: "--help --bad" prints
      // the help, "--bad --help" the usage message.
      output->out = kHelp;
      *exitCode = kExitAllHandedOut;
      return false;
    } else if (text == "--json") {
      line->json = true;
    } else {
      *exitCode = Usage("unknown option " + text, output);
      return false;
    }
  }
  if (positional.empty()) {
    *exitCode = Usage("needs an ARCHIVE", output);
    return false;
  }
  line->archive = positional.front();
  // Stays empty when only the archive is given, which InspectArchive takes as a request for the
  // whole directory.
  line->entries.assign(positional.begin() + 1, positional.end());
  return true;
}

int RunCheckCommand(const CheckCommandLine& line, HostVerdicts* host, CommandOutput* output) {
  const ArchiveReport report = InspectArchive(line.archive, line.entries, host);
  output->out = line.json ? ReportJson(report) : ReportText(report);
  return AllHandedOut(report) ? kExitAllHandedOut : kExitRefused;
}

}  // namespace zipgfx::check
