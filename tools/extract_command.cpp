// zipgfx extract ARCHIVE ENTRY [-o FILE]
#include "archive_access.h"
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

// The entry is extracted completely into memory before any output is touched, so a failure up to
// that point leaves an existing FILE as it was.
int RunExtract(const Arguments& arguments) {
  EntryCommandLine line;
  int exitCode = kExitSuccess;
  // No switch is passed, so "--raw" is reported as an unknown option here.
  if (!ParseEntryCommandLine(L"extract", arguments, kHelp, nullptr, &line, &exitCode)) return exitCode;
  const std::wstring& path = line.archive;
  const std::wstring& entry = line.entry;

  // Must outlive archive and buffer, whose closers call the DLL's exports; reverse destruction
  // order releases the buffer, then the archive, then the DLL.
  Library library;
  std::wstring error;
  if (!library.Load(&error)) return ReportFailure(error);
  const Exports& exports = library.Get();
  const Archive archive = OpenArchive(exports, path, &error);
  if (!archive) return ReportFailure(error);
  DWORD size = 0;
  const Buffer buffer = ExtractEntry(exports, archive.get(), path, entry, &size, &error);
  // Failure is told by the null pointer and not by size, so a buffer with a size of 0 still goes
  // on to be written.
  if (!buffer) return ReportFailure(error);

  if (!line.hasOutput) {
    if (!WriteStandardOutput(buffer.get(), size)) return ReportFailure(L"cannot write to standard output");
    return kExitSuccess;
  }
  // Bytes copies the range, so the library's buffer stays owned by buffer and is released through
  // its own export.
  if (!WriteWholeFile(line.output, Bytes(buffer.get(), buffer.get() + size), &error)) return ReportFailure(error);
  return kExitSuccess;
}

}  // namespace zipgfx::tool
