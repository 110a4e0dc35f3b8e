// zipgfx: tries out zipgfx.dll from the command line, calling it as a host does.
// Wide arguments throughout (wmain), so that paths and entry names in any script
// reach the library unchanged.
#include <new>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "output.h"
#include "version.h"

// Two steps are needed because ## pastes its operand unexpanded. The outer macro expands
// ZIPGFX_VERSION_TEXT first, and the inner one then puts L before the resulting literal; used
// directly, the inner one would yield the name LZIPGFX_VERSION_TEXT.
#define ZIPGFX_WIDEN_(text) L##text
#define ZIPGFX_WIDEN(text) ZIPGFX_WIDEN_(text)

namespace zipgfx::tool {
namespace {

constexpr wchar_t kVersion[] = ZIPGFX_WIDEN(ZIPGFX_VERSION_TEXT);

// The adjacent literals join into one string. The commands listed here have to match the names
// that Run compares.
constexpr wchar_t kHelp[] =
    L"usage: zipgfx COMMAND [ARGUMENTS]\n"
    L"\n"
    L"Tries out zipgfx.dll, loaded from this program's folder, the way a host uses it.\n"
    L"\n"
    L"commands:\n"
    L"  extract ARCHIVE ENTRY [-o FILE]       write an entry's bytes to a file or to\n"
    L"                                        standard output\n"
    L"  bitmap ARCHIVE ENTRY -o OUT.bmp [--raw]\n"
    L"                                        load a BMP entry as a 5-6-5 bitmap, write\n"
    L"                                        it out and print its width and height\n"
    L"  render -o OUT.bmp --size WxH [--gradient TYPE C1 C2] [--image ARCHIVE ENTRY X Y]...\n"
    L"                                        paint gradients and bitmaps into a 24-bit\n"
    L"                                        BMP picture\n"
    L"  check ARCHIVE [ENTRY...] [--json]     whether the archive opens and each entry is\n"
    L"                                        handed out, and if not, why\n"
    L"\n"
    L"zipgfx COMMAND --help explains a command's arguments. Colours are #RRGGBB.\n"
    L"Exit status: 0 on success, 1 when the archive, an entry, a bitmap or the output\n"
    L"file fails (check: when something is refused), 2 when the command line is wrong.\n";

}  // namespace

int ReportFailure(const std::wstring& message) {
  PrintError(L"zipgfx: " + message + L"\n");
  return kExitFailure;
}

int ReportUsage(const std::wstring& command, const std::wstring& message) {
  // An empty command means the fault lies before any command was chosen, so both lines name the
  // program alone. With "check" they begin "zipgfx check:" and point to "zipgfx check --help".
  const std::wstring name = command.empty() ? L"zipgfx" : L"zipgfx " + command;
  PrintError(name + L": " + message + L"\n" + L"(" + name + L" --help explains the arguments)\n");
  return kExitUsage;
}

int Run(int argc, wchar_t** argv) {
  // Must come before argv[1] is read and before the range from argv + 2 is formed. With argc 2
  // that range is empty, and the command gets no arguments.
  if (argc < 2) return ReportUsage(L"", L"needs a command");
  const std::wstring command = argv[1];
  const Arguments arguments(argv + 2, argv + argc);
  // Only the first word is examined here; a --help further on is passed to the command along with
  // its other arguments.
  if (IsHelp(command) || command == L"help") {
    PrintOut(std::wstring(L"zipgfx ") + kVersion + L"\n\n" + kHelp);
    return kExitSuccess;
  }
  if (command == L"--version") {
    PrintOut(std::wstring(L"zipgfx ") + kVersion + L"\n");
    return kExitSuccess;
  }
  // Names are matched exactly, case included, and the command's own status becomes the exit
  // status.
  if (command == L"extract") return RunExtract(arguments);
  if (command == L"bitmap") return RunBitmap(arguments);
  if (command == L"render") return RunRender(arguments);
  if (command == L"check") return RunCheck(arguments);
  return ReportUsage(L"", L"unknown command " + command);
}

}  // namespace zipgfx::tool

// Running out of memory anywhere below ends here as exit status 1. The stack is unwound before the
// message is printed, so the owners in the commands have already released what they held. Other
// exception types are not caught.
int wmain(int argc, wchar_t** argv) {
  try {
    return zipgfx::tool::Run(argc, argv);
  } catch (const std::bad_alloc&) {
    return zipgfx::tool::ReportFailure(L"out of memory");
  }
}
