// The program's commands. Each takes the arguments after its name and returns the
// exit status; messages go to standard error, and nothing is written on failure.
#pragma once

#include <string>
#include <vector>

namespace zipgfx::tool {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the archive, entry, bitmap or output file failed
constexpr int kExitUsage = 2;    // the command line is wrong

using Arguments = std::vector<std::wstring>;

int RunExtract(const Arguments& arguments);
int RunBitmap(const Arguments& arguments);
int RunRender(const Arguments& arguments);
// In check/, which has the library's code to tell why.
int RunCheck(const Arguments& arguments);

// The command line of a command on one archive entry: ARCHIVE ENTRY, -o/--output FILE,
// --help, "--" ending the options, and the on/off switch the command may take (such
// as --raw).
struct EntryCommandLine {
  std::wstring archive;
  std::wstring entry;
  std::wstring output;
  bool hasOutput = false;
  bool switchGiven = false;
};

// Reads such a command line. Returns true when the command should run; otherwise
// *exitCode holds the status to leave with: success after printing help, or the
// usage status after the message for a wrong command line.
bool ParseEntryCommandLine(const std::wstring& command, const Arguments& arguments, const wchar_t* help,
                           const wchar_t* commandSwitch, EntryCommandLine* line, int* exitCode);

// "zipgfx: MESSAGE" on standard error; returns kExitFailure.
int ReportFailure(const std::wstring& message);
// "zipgfx COMMAND: MESSAGE" and where the help is; returns kExitUsage.
int ReportUsage(const std::wstring& command, const std::wstring& message);

}  // namespace zipgfx::tool
