// zipgfx on Linux and other systems without GDI: the check command alone, with the
// library's code linked in, so that the people who make archives for hosts can check
// them without Windows or wine. The commands that draw are zipgfx.exe's.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "check_command.h"
#include "utf.h"

namespace {

using zipgfx::check::CommandOutput;

constexpr char kHelp[] =
    "usage: zipgfx COMMAND [ARGUMENTS]\n"
    "\n"
    "Checks ZIP archives as zipgfx.dll reads them, with the library's own code.\n"
    "\n"
    "commands:\n"
    "  check ARCHIVE [ENTRY...] [--json]   whether the archive opens and each entry is\n"
    "                                      handed out, and if not, why\n"
    "\n"
    "zipgfx check --help explains its arguments. The commands that extract, load and\n"
    "draw (extract, bitmap, render) are those of zipgfx.exe, which runs on Windows or\n"
    "under wine beside zipgfx.dll.\n"
    "Exit status: 0 when everything checked is handed out, 1 when something is\n"
    "refused, 2 when the command line is wrong.\n";

// Written by length, so a zero byte in the text would not cut it short.
void Write(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

int Usage(const std::string& message) {
  Write(stderr, "zipgfx: " + message + "\n(zipgfx --help explains the arguments)\n");
  return zipgfx::check::kExitUsage;
}

// Looks at argv[1] alone and leaves the rest to the parser shared with zipgfx.exe, so "zipgfx
// check --help" prints that command's help and not the one above.
int Run(int argc, char** argv) {
  if (argc < 2) return Usage("needs a command");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    Write(stdout, std::string("zipgfx ") + ZIPGFX_VERSION_TEXT + "\n\n" + kHelp);
    return zipgfx::check::kExitAllHandedOut;
  }
  if (command == "--version") {
    Write(stdout, std::string("zipgfx ") + ZIPGFX_VERSION_TEXT + "\n");
    return zipgfx::check::kExitAllHandedOut;
  }
  // These names get a message of their own that says where the command is found; the status is the
  // same as for an unknown command.
  if (command == "extract" || command == "bitmap" || command == "render") {
    return Usage(command + " is a command of zipgfx.exe, on Windows or under wine; this zipgfx has check only");
  }
  if (command != "check") return Usage("unknown command " + command);
  std::vector<zipgfx::WideString> arguments;
  for (int i = 2; i < argc; ++i) arguments.push_back(zipgfx::check::Utf16Of(argv[i]));
  zipgfx::check::CheckCommandLine line;
  CommandOutput output;
  int exitCode = 0;
  if (zipgfx::check::ParseCheckCommandLine(arguments, &line, &output, &exitCode)) {
    // There is no DLL to ask here, so host is null.
    exitCode = zipgfx::check::RunCheckCommand(line, nullptr, &output);
  }
  // Both streams are written whether or not the check ran. After a failed parse one of them holds
  // the help or the message and the other is empty, which writes nothing.
  Write(stdout, output.out);
  Write(stderr, output.err);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Run builds its whole output in memory before writing it, so running out of memory leaves no
    // half report on stdout. The status is the one for a refusal, since nothing was confirmed as
    // handed out.
    Write(stderr, "zipgfx: out of memory\n");
    return zipgfx::check::kExitRefused;
  }
}
