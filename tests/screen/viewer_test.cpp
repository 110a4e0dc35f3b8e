// zipgfx-view.exe as a user starts it: its window shows the sample archive's badges
// over the background, repaints after a resize and when it is uncovered, closes on
// WM_CLOSE having released every graphics object, and reports a bad archive or entry
// with status 1: on standard error when that is redirected, otherwise in a box. A
// wrong command line is status 2, and --help prints the usage with status 0.
#include <gtest/gtest.h>
#include <zipgfx.h>

#include <sstream>

#include "sample/sample_content.h"
#include "screen/screen_support.h"
#include "support/child_process.h"

namespace {

using namespace zipgfx_screen;
namespace sample = zipgfx::sample;

// A running zipgfx-view.exe, its standard output and error in temporary files, or
// with no standard handles at all when capture is false.
class Viewer {
 public:
  Viewer(const std::wstring& arguments, bool capture) {
    wchar_t program[MAX_PATH];
    GetFullPathNameW(L"zipgfx-view.exe", MAX_PATH, program, nullptr);
    std::wstring line = L"\"" + std::wstring(program) + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    if (capture) {
      out_.Reset(zipgfx_test::CreateCaptureFile(L"viewer-out"));
      err_.Reset(zipgfx_test::CreateCaptureFile(L"viewer-err"));
      startup.hStdOutput = out_.Get();
      startup.hStdError = err_.Get();
    }
    PROCESS_INFORMATION info{};
    if (!zipgfx_test::StartChildProcess(program, line, capture, &startup, &info)) {
      ADD_FAILURE() << "cannot start zipgfx-view.exe: " << GetLastError();
      return;
    }
    process_.Reset(info.hProcess);
    processId_ = info.dwProcessId;
    CloseHandle(info.hThread);
  }
  ~Viewer() {
    if (Started() && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.Get(), 99);  // a test failed before it closed the program
      WaitForSingleObject(process_.Get(), 5000);
    }
  }

  // The first top-level window of the program of the given class, waiting for it.
  HWND FindWindowOf(const wchar_t* className, DWORD milliseconds = 15000) const {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
      Search search{processId_, className, nullptr};
      EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      if (WaitForSingleObject(process_.Get(), 0) != WAIT_TIMEOUT) return nullptr;
      PumpMessages(50);
    }
    return nullptr;
  }

  // The exit status, or 259 (STILL_ACTIVE) if the program has not ended in time.
  DWORD Wait(DWORD milliseconds = 15000) const {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0) GetExitCodeProcess(process_.Get(), &code);
    return code;
  }

  std::string Out() const { return Text(out_); }
  std::string Err() const { return Text(err_); }

  bool Started() const { return process_.Valid(); }

 private:
  struct Search {
    DWORD processId;
    const wchar_t* className;
    HWND found;
  };
  static std::string Text(const zipgfx_test::KernelHandle& file) {
    const zipgfx_test::Bytes text = zipgfx_test::ReadFromStart(file.Get());
    return std::string(text.begin(), text.end());
  }
  static BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto* s = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64];
    if (owner == s->processId && IsWindowVisible(window) && GetClassNameW(window, name, 64) &&
        std::wstring(name) == s->className) {
      s->found = window;
      return FALSE;
    }
    return TRUE;
  }
  zipgfx_test::KernelHandle out_;
  zipgfx_test::KernelHandle err_;
  zipgfx_test::KernelHandle process_;
  DWORD processId_ = 0;
};

// The pictures of the command line below, as the program lays them out: without a
// position left to right 16 pixels apart from (16, 16), drawn with the function
// their options name.
const wchar_t kArguments[] =
    L"--report-gdi-objects zipgfx-sample.zip --background 3 #204060 #C0E0FF "
    L"images/badge.bmp images/badge-555.bmp --transparent --scale 2 "
    L"images/badge-24.bmp 200 150 --key #FFCB00 --clip 200 150 30 48";
const COLORREF kBackground1 = RGB(0x20, 0x40, 0x60);
const COLORREF kBackground2 = RGB(0xC0, 0xE0, 0xFF);
constexpr int kClientWidth = 320;  // the smallest client area the program makes
constexpr int kClientHeight = 240;

Pixels ExpectedView(int width, int height) {
  LoadedBitmap b565(L"zipgfx-sample.zip", L"images/badge.bmp");
  LoadedBitmap b24(L"zipgfx-sample.zip", L"images/badge-24.bmp");
  LoadedBitmap b555(L"zipgfx-sample.zip", L"images/badge-555.bmp");
  Surface dib(width, height, Format::kRgb32);
  const RECT all{0, 0, width, height};
  GradientFillRect(dib.Dc(), &all, kBackground1, kBackground2, 3);
  DrawImage(b565.Get(), dib.Dc(), 16, 16, 48, 48);
  DrawImageTransparent(b555.Get(), dib.Dc(), 80, 16, 96, 96);
  DrawImageTransparentExWithClip(b24.Get(), dib.Dc(), 200, 150, 48, 48, 0, 0, 48, 48, 200, 150, 30, 48,
                                 RGB(0xFF, 0xCB, 0x00));
  return Read(dib);
}

std::uint32_t Rgb(sample::Rgb c) { return static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue; }

// What the display shows of the window's client area, once it shows the wanted
// picture or the time is up.
Pixels ReadClient(HWND window, const Pixels& wanted) {
  Pixels shown;
  const DWORD start = GetTickCount();
  do {
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    shown = ReadScreen(origin.x, origin.y, client.right, client.bottom);
    if (FirstDifference(shown, wanted).empty()) break;
    PumpMessages(100);
  } while (GetTickCount() - start < 10000);
  return shown;
}

int CountAt(const std::string& report, const std::string& moment) {
  const std::string tag = "gdi objects: " + moment + " ";
  const std::size_t at = report.find(tag);
  return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + tag.size());
}

class ViewerProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CheckDisplay(), ""); }
};

TEST_F(ViewerProgram, ShowsTheSampleRepaintsAndClosesWithNothingLeft) {
  Viewer viewer(kArguments, true);
  ASSERT_TRUE(viewer.Started());
  const HWND window = viewer.FindWindowOf(L"ZipgfxView");
  ASSERT_NE(window, nullptr) << "no window; standard error: " << viewer.Err();

  const Pixels wanted = ExpectedView(kClientWidth, kClientHeight);
  const Pixels shown = ReadClient(window, wanted);
  ASSERT_EQ(shown.width, kClientWidth);
  ASSERT_EQ(shown.height, kClientHeight);
  EXPECT_EQ(FirstDifference(shown, wanted), "") << "the window against the same calls into a DIB section";

  // Telling places, from what the sample archive holds.
  EXPECT_EQ(shown.At(0, 100), 0x204060u) << "the background's left column has its first colour";
  for (int y = 0; y < sample::kBadgeHeight; ++y)
    for (int x = 0; x < sample::kBadgeWidth; ++x)
      ASSERT_EQ(shown.At(16 + x, 16 + y), Rgb(sample::BadgePixel(x, y))) << "the opaque badge at " << x << ", " << y;
  EXPECT_EQ(shown.At(80, 16), wanted.At(80, 16)) << "the scaled badge's magenta corner is left out";
  EXPECT_NE(shown.At(80, 16), 0xFF00FFu);
  // 5-5-5 has one bit of green less, so only the DIB tells the scaled badge's colours.
  EXPECT_EQ(shown.At(80 + 48, 16 + 48), wanted.At(80 + 48, 16 + 48)) << "the scaled badge's centre";
  EXPECT_NE(shown.At(80 + 48, 16 + 48), shown.At(0, 16 + 48)) << "the scaled badge's centre";
  for (int y = 0; y < sample::kBadgeHeight; ++y) {
    for (int x = 0; x < sample::kBadgeWidth; ++x) {
      const sample::Rgb badge = sample::BadgePixel(x, y);
      const bool drawn = x < 30 && !(badge == sample::kBadgeRing);
      if (drawn) {
        ASSERT_EQ(shown.At(200 + x, 150 + y), Rgb(badge)) << "the keyed, clipped badge at " << x << ", " << y;
      } else {
        ASSERT_EQ(shown.At(200 + x, 150 + y), wanted.At(200 + x, 150 + y))
            << "background where the keyed, clipped badge is left out, at " << x << ", " << y;
      }
    }
  }

  // Larger: the background spans the new client area.
  RECT frame;
  GetWindowRect(window, &frame);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + 160, frame.bottom - frame.top + 60,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const Pixels resized = ReadClient(window, ExpectedView(kClientWidth + 160, kClientHeight + 60));
  EXPECT_EQ(FirstDifference(resized, ExpectedView(kClientWidth + 160, kClientHeight + 60)), "") << "after a resize";

  // Covered by another window and uncovered again: the program paints what was hidden.
  {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    SceneWindow cover(origin.x + 10, origin.y + 10, 200, 150, [](HDC dc) {
      const RECT all{0, 0, 200, 150};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    });
    PumpMessages(200);
    EXPECT_EQ(ReadScreen(origin.x + 20, origin.y + 20, 1, 1).At(0, 0), 0u) << "the cover is on top";
  }
  const Pixels uncovered = ReadClient(window, resized);
  EXPECT_EQ(FirstDifference(uncovered, resized), "") << "after being uncovered";

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer.Wait(), 0u) << "on WM_CLOSE";
  const std::string report = viewer.Err();

  // What the system keeps for good once a process has had a window (brushes of the
  // system colours, cached device contexts, the cursor) is not the program's to
  // release. A run that loads no bitmap and paints only a plain background shows
  // how much that is; the full run must end with no more than it.
  Viewer plain(L"--report-gdi-objects zipgfx-sample.zip --background 1 #000000 #000000", true);
  const HWND plainWindow = plain.FindWindowOf(L"ZipgfxView");
  ASSERT_NE(plainWindow, nullptr);
  Pixels black;
  black.width = kClientWidth;
  black.height = kClientHeight;
  black.values.assign(static_cast<std::size_t>(kClientWidth) * kClientHeight, 0);
  EXPECT_EQ(FirstDifference(ReadClient(plainWindow, black), black), "") << "the plain run";
  PostMessageW(plainWindow, WM_CLOSE, 0, 0);
  EXPECT_EQ(plain.Wait(), 0u) << "the plain run, on WM_CLOSE";
  const std::string plainReport = plain.Err();

  const int start = CountAt(report, "start");
  const int loaded = CountAt(report, "loaded");
  const int closed = CountAt(report, "closed");
  ASSERT_GT(start, 0) << report;
  EXPECT_EQ(loaded, start + 3) << "the three bitmaps, while the program holds them\n" << report;
  const int kept = CountAt(plainReport, "closed") - CountAt(plainReport, "start");
  EXPECT_EQ(closed - start, kept) << "graphics objects left after the window closed\n"
                                  << report << "a plain run:\n"
                                  << plainReport;
}

struct BadInput {
  const char* name;
  std::wstring arguments;
  DWORD status;
  std::string message;
};

const BadInput kBadInputs[] = {
    {"a missing archive", L"missing.zip images/badge.bmp", 1, "zipgfx-view: cannot open archive missing.zip\r\n"},
    {"an entry that is not there", L"zipgfx-sample.zip images/badge.bmp nothing.bmp", 1,
     "zipgfx-view: cannot load nothing.bmp from archive zipgfx-sample.zip as a bitmap\r\n"},
    {"an entry that is no bitmap", L"zipgfx-sample.zip readme.txt", 1,
     "zipgfx-view: cannot load readme.txt from archive zipgfx-sample.zip as a bitmap\r\n"},
    // A wrong command line is status 2, and nothing is opened.
    {"no archive", L"", 2,
     "zipgfx-view: usage: zipgfx-view ARCHIVE [--background TYPE C1 C2] "
     "[ENTRY [X Y] [--transparent | --key COLOUR] [--scale N] [--clip X Y W H]]...\r\n"},
    {"a gradient type out of range", L"missing.zip --background 10 #000000 #FFFFFF", 2,
     "zipgfx-view: --background needs a type from 1 to 9 and two colours #RRGGBB\r\n"},
    {"a scale of 0", L"missing.zip images/badge.bmp --scale 0", 2,
     "zipgfx-view: --scale needs a whole number from 1 to 64\r\n"},
    {"a clip with three values", L"missing.zip images/badge.bmp --clip 1 2 3", 2,
     "zipgfx-view: --clip needs X Y W H\r\n"},
    {"a key before any entry", L"missing.zip --key #FF00FF", 2, "zipgfx-view: --key must follow an ENTRY\r\n"},
    {"--transparent and --key for one entry", L"missing.zip images/badge.bmp --transparent --key #FF00FF", 2,
     "zipgfx-view: one ENTRY takes one of --transparent and --key\r\n"},
    {"--key and --transparent for one entry", L"missing.zip images/badge.bmp --key #FF00FF --transparent", 2,
     "zipgfx-view: one ENTRY takes one of --transparent and --key\r\n"},
    {"an unknown option", L"missing.zip images/badge.bmp --frobnicate", 2,
     "zipgfx-view: unknown option --frobnicate\r\n"},
    {"an option in place of the archive", L"--scale 2 missing.zip", 2,
     "zipgfx-view: unknown option --scale (ARCHIVE comes first)\r\n"},
};

TEST_F(ViewerProgram, ABadArchiveOrEntryIsReportedOnRedirectedStandardErrorWithStatus1AndAWrongLineWith2) {
  for (const BadInput& bad : kBadInputs) {
    Viewer viewer(bad.arguments, true);
    ASSERT_TRUE(viewer.Started());
    EXPECT_EQ(viewer.Wait(), bad.status) << bad.name << ": a box would have kept it waiting";
    EXPECT_EQ(viewer.Err(), bad.message) << bad.name;
    EXPECT_EQ(viewer.Out(), "") << bad.name;
  }
}

// --help and -h, wherever they stand, print the usage and what each option does to
// redirected standard output, open nothing and end with status 0.
TEST_F(ViewerProgram, HelpPrintsTheUsageOnStandardOutputWithStatus0) {
  const std::wstring kHelpLines[] = {L"--help", L"-h", L"missing.zip images/badge.bmp --help",
                                     L"--report-gdi-objects -h"};
  for (const std::wstring& arguments : kHelpLines) {
    const std::string name(arguments.begin(), arguments.end());
    Viewer viewer(arguments, true);
    ASSERT_TRUE(viewer.Started());
    EXPECT_EQ(viewer.Wait(), 0u) << name;
    const std::string out = viewer.Out();
    EXPECT_EQ(out.rfind("usage: zipgfx-view ARCHIVE [--background TYPE C1 C2] ", 0), 0u) << name << ":\n" << out;
    for (const char* option :
         {"--background", "--transparent", "--key", "--scale", "--clip", "--report-gdi-objects", "Exit status"})
      EXPECT_NE(out.find(option), std::string::npos) << name << ": the help does not explain " << option;
    EXPECT_EQ(viewer.Err(), "") << name;
  }
}

BOOL CALLBACK CollectMessage(HWND child, LPARAM data) {
  wchar_t buffer[256] = {};
  GetWindowTextW(child, buffer, 256);
  if (std::wstring(buffer).find(L"cannot open archive") != std::wstring::npos)
    *reinterpret_cast<std::wstring*>(data) = buffer;
  return TRUE;
}

TEST_F(ViewerProgram, WithoutStandardErrorTheMessageIsShownInABox) {
  Viewer viewer(L"missing.zip", false);
  ASSERT_TRUE(viewer.Started());
  const HWND box = viewer.FindWindowOf(L"#32770");
  ASSERT_NE(box, nullptr) << "no message box";
  wchar_t title[64] = {};
  GetWindowTextW(box, title, 64);
  EXPECT_EQ(std::wstring(title), L"zipgfx-view");
  std::wstring text;
  EnumChildWindows(box, CollectMessage, reinterpret_cast<LPARAM>(&text));
  EXPECT_EQ(text, L"cannot open archive missing.zip");
  EXPECT_EQ(viewer.Wait(300), STILL_ACTIVE) << "the program waits for the box";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(viewer.Wait(), 1u);
}

}  // namespace
