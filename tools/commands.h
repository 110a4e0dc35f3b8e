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

// "zipgfx: MESSAGE" on standard error; returns kExitFailure.
int ReportFailure(const std::wstring& message);
// "zipgfx COMMAND: MESSAGE" and where the help is; returns kExitUsage.
int ReportUsage(const std::wstring& command, const std::wstring& message);

}  // namespace zipgfx::tool
