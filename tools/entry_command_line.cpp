// The command line shared by `extract` and `bitmap`: ARCHIVE ENTRY and an output file.
#include "arguments.h"
#include "commands.h"
#include "output.h"

namespace zipgfx::tool {

// Fills *line as it reads, so after a false return the output and switch fields may already be
// set; archive and entry are written only on success. hasOutput must be false on entry, since it
// also detects a second -o.
bool ParseEntryCommandLine(const std::wstring& command, const Arguments& arguments, const wchar_t* help,
                           const wchar_t* commandSwitch, EntryCommandLine* line, int* exitCode) {
  std::vector<std::wstring> positional;
  bool optionsEnded = false;
  for (ArgumentCursor cursor(arguments); !cursor.AtEnd();) {
    const std::wstring& argument = cursor.Take();
    // Tested first, so that after "--" even an entry named "-o" is positional.
    if (optionsEnded) {
      positional.push_back(argument);
    } else if (argument == L"--") {
      optionsEnded = true;
    } else if (IsHelp(argument)) {
      PrintOut(help);
      *exitCode = kExitSuccess;
      return false;
    } else if (argument == L"-o" || argument == L"--output") {
      if (cursor.AtEnd()) {
        *exitCode = ReportUsage(command, argument + L" needs a FILE");
        return false;
      }
      if (line->hasOutput) {
        *exitCode = ReportUsage(command, L"more than one output file");
        return false;
      }
      // The next argument is the file name whatever it looks like, even one starting with a dash.
      line->output = cursor.Take();
      line->hasOutput = true;
    } else if (commandSwitch != nullptr && argument == commandSwitch) {
      line->switchGiven = true;
    } else if (argument.size() > 1 && argument[0] == L'-') {
      *exitCode = ReportUsage(command, L"unknown option " + argument);
      return false;
    } else {
      positional.push_back(argument);
    }
  }
  // Counted only after the loop, so --help works without an archive or entry. With three or more,
  // the message names the third.
  if (positional.size() != 2) {
    *exitCode = ReportUsage(
        command, positional.size() < 2 ? L"needs an ARCHIVE and an ENTRY" : L"unexpected argument " + positional[2]);
    return false;
  }
  line->archive = positional[0];
  line->entry = positional[1];
  return true;
}

}  // namespace zipgfx::tool
