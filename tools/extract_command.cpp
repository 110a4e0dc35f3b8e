// zipgfx extract ARCHIVE ENTRY [-o FILE]
#include "archive_access.h"
#include "arguments.h"
#include "commands.h"
#include "output.h"

namespace zipgfx::tool {
namespace {

constexpr wchar_t kHelp[] =
    L"usage: zipgfx extract ARCHIVE ENTRY [-o FILE]\n"
    L"\n"
    L"Writes the bytes of the entry ENTRY of the ZIP archive ARCHIVE (UnzipFile) to\n"
    L"FILE, or to standard output without -o. Entry names are matched without regard\n"
    L"to letter case, with the path as stored, e.g. images/logo.bmp.\n"
    L"\n"
    L"  -o, --output FILE   the file to write; it is left alone if extracting fails\n"
    L"  --                  ends the options, for an ENTRY that begins with a dash\n";

}  // namespace

int RunExtract(const Arguments& arguments) {
  const std::wstring command = L"extract";
  std::vector<std::wstring> positional;
  std::wstring output;
  bool hasOutput = false;
  bool optionsEnded = false;
  for (ArgumentCursor cursor(arguments); !cursor.AtEnd();) {
    const std::wstring& argument = cursor.Take();
    if (optionsEnded) {
      positional.push_back(argument);
    } else if (argument == L"--") {
      optionsEnded = true;
    } else if (IsHelp(argument)) {
      PrintOut(kHelp);
      return kExitSuccess;
    } else if (argument == L"-o" || argument == L"--output") {
      if (cursor.AtEnd()) return ReportUsage(command, argument + L" needs a FILE");
      if (hasOutput) return ReportUsage(command, L"more than one output file");
      output = cursor.Take();
      hasOutput = true;
    } else if (argument.size() > 1 && argument[0] == L'-') {
      return ReportUsage(command, L"unknown option " + argument);
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() < 2) return ReportUsage(command, L"needs an ARCHIVE and an ENTRY");
  if (positional.size() > 2) return ReportUsage(command, L"unexpected argument " + positional[2]);
  const std::wstring& path = positional[0];
  const std::wstring& entry = positional[1];

  Library library;
  std::wstring error;
  if (!library.Load(&error)) return ReportFailure(error);
  const Exports& exports = library.Get();
  const Archive archive = OpenArchive(exports, path, &error);
  if (!archive) return ReportFailure(error);
  DWORD size = 0;
  const Buffer buffer = ExtractEntry(exports, archive.get(), path, entry, &size, &error);
  if (!buffer) return ReportFailure(error);

  if (!hasOutput) {
    if (!WriteStandardOutput(buffer.get(), size)) return ReportFailure(L"cannot write to standard output");
    return kExitSuccess;
  }
  if (!WriteWholeFile(output, Bytes(buffer.get(), buffer.get() + size), &error)) return ReportFailure(error);
  return kExitSuccess;
}

}  // namespace zipgfx::tool
