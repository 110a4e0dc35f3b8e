// The native zipgfx prints what zipgfx.exe prints, byte for byte, with the same exit
// status, on every archive the check is held to: the same JSON, and for the committed
// archives the same lines. zipgfx.exe runs under wine, from the 32-bit and the 64-bit
// Windows builds beside this one (make test builds them first), each in its build's
// wine prefix; the Windows builds' own test holds its verdicts to the exports.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "tools/check_fixtures.h"

namespace {

using namespace zipgfx_test;

struct Output {
  int status = -1;
  std::string out;
};

// Runs a shell command, its standard output captured and its standard error dropped.
Output RunShell(const std::string& command) {
  Output output;
  std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.out.append(buffer, count);
  const int status = pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// zipgfx.exe of a Windows build, run as the Windows tests run their programs.
std::string WindowsProgram(const std::string& build) {
  return "env WINEPREFIX=" + Quoted(build + "/wineprefix") +
         " WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LC_ALL=C.UTF-8 wine " + Quoted(build + "/bin/zipgfx.exe");
}

TEST(CheckAgreement, TheNativeProgramPrintsWhatZipgfxExePrints) {
  const std::vector<CheckFixture> fixtures = CheckFixtures("tmp/check-agreement");
  WriteCheckFixtures(fixtures);
  std::vector<std::string> programs;
  for (const char* build : {ZIPGFX_WINDOWS_BUILDS "/win32", ZIPGFX_WINDOWS_BUILDS "/win64"}) {
    ASSERT_EQ(access((std::string(build) + "/bin/zipgfx.exe").c_str(), X_OK), 0)
        << build << "/bin/zipgfx.exe is missing: make test builds the Windows builds before it runs this test";
    programs.push_back(WindowsProgram(build));
    // The first program of a prefix starts its wine server; the runs below share it.
    ASSERT_EQ(RunShell(programs.back() + " --version").status, 0) << build;
  }
  const std::string native = Quoted(ZIPGFX_NATIVE_TOOL);

  struct Job {
    std::string what;
    std::string arguments;
  };
  std::vector<Job> jobs;
  for (const CheckFixture& fixture : fixtures) {
    jobs.push_back({fixture.path + " --json", "check --json " + Quoted(fixture.path)});
    if (!fixture.bytes) jobs.push_back({fixture.path, "check " + Quoted(fixture.path)});
  }
  // Several wine programs at a time: each spends most of its run starting.
  constexpr std::size_t kAtOnce = 8;
  for (std::size_t first = 0; first < jobs.size(); first += kAtOnce) {
    std::vector<std::future<std::vector<Output>>> running;
    for (std::size_t i = first; i < std::min(first + kAtOnce, jobs.size()); ++i) {
      running.push_back(std::async(std::launch::async, [&, i] {
        std::vector<Output> outputs{RunShell(native + " " + jobs[i].arguments)};
        for (const std::string& program : programs) outputs.push_back(RunShell(program + " " + jobs[i].arguments));
        return outputs;
      }));
    }
    for (std::size_t i = first; i < std::min(first + kAtOnce, jobs.size()); ++i) {
      const std::vector<Output> outputs = running[i - first].get();
      ASSERT_FALSE(outputs[0].out.empty()) << jobs[i].what;
      for (std::size_t p = 1; p < outputs.size(); ++p) {
        const char* arch = p == 1 ? "win32" : "win64";
        EXPECT_EQ(outputs[p].status, outputs[0].status) << jobs[i].what << ", " << arch;
        EXPECT_EQ(outputs[p].out, outputs[0].out) << jobs[i].what << ", " << arch;
      }
    }
  }
}

}  // namespace
