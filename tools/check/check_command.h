// zipgfx check ARCHIVE [ENTRY...] [--json]: one code for both builds of the program.
// The arguments come as UTF-16 (the wide command line on Windows, UTF-8 converted
// natively); what the command prints is UTF-8.
#pragma once

#include <string>
#include <vector>

#include "archive/wide_string.h"
#include "archive_report.h"

namespace zipgfx::check {

constexpr int kExitAllHandedOut = 0;
constexpr int kExitRefused = 1;  // the archive, an entry or a bitmap is refused
constexpr int kExitUsage = 2;    // the command line is wrong

struct CommandOutput {
  std::string out;  // the report, or the help
  std::string err;  // a wrong command line's message
};

struct CheckCommandLine {
  WideString archive;
  std::vector<WideString> entries;
  bool json = false;
};

// Reads the arguments after the command's name. True when the check should run;
// otherwise *exitCode is the status to leave with, after the help (in out) or the
// message for a wrong command line (in err).
bool ParseCheckCommandLine(const std::vector<WideString>& arguments, CheckCommandLine* line, CommandOutput* output,
                           int* exitCode);

// Checks the archive and puts the report in out. host is the DLL where there is one
// (every verdict is then asked of it too), else null.
int RunCheckCommand(const CheckCommandLine& line, HostVerdicts* host, CommandOutput* output);

}  // namespace zipgfx::check
