/*
 * Shows a drawing callback in a topmost popup window and reads pixels back from surfaces, device
 * contexts or the screen for comparison. Screen readings pass through ReadBack and then Read, so
 * both sides of a comparison can be brought to one pixel format. Painting happens while messages
 * are dispatched on the creating thread, which is why the window code and CheckScreen pump
 * messages. Checks answer with a string that is empty on success and otherwise describes the
 * problem.
 */
#include "screen/screen_support.h"

#include <zipgfx.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace zipgfx_screen {

Display AskedDisplay() {
  Display display;
  const char* asked = std::getenv("ZIPGFX_SCREEN");
  // With 800x600x16 the fields become 800, 600 and 16. Parsing stops at the first mismatch, and
  // the fields after it keep their defaults.
  if (asked) std::sscanf(asked, "%dx%dx%d", &display.width, &display.height, &display.depth);
  return display;
}

// Compares the live display with the requested one, so a test that asserts an empty result stops
// before drawing on a display of another size or depth.
std::string CheckDisplay() {
  const Display asked = AskedDisplay();
  if (asked.depth == 0) return "ZIPGFX_SCREEN is not set: start the test with tests/screen/run_on_virtual_display.sh";
  HDC screen = GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // An X depth of 24 is shown with 32 bits a pixel.
  const int wantedBits = asked.depth == 24 ? 32 : asked.depth;
  if (bits != wantedBits || width != asked.width || height != asked.height) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the system shows a %dx%d display of %d bits a pixel, not the virtual %dx%dx%d one", width, height,
                  bits, asked.width, asked.height, asked.depth);
    return text;
  }
  return "";
}

Pixels Read(const Surface& surface) {
  // GDI may batch drawing calls, so they must be finished before the DIB's memory is read
  // directly.
  GdiFlush();
  Pixels pixels;
  pixels.width = surface.Width();
  pixels.height = surface.Height();
  pixels.values = surface.Pixels();
  // For example, 0xFF336699 becomes 0x336699; GDI does not keep the top byte meaningful.
  for (std::uint32_t& value : pixels.values) value &= 0x00FFFFFF;  // 32-bit: no alpha; 5-6-5: as it is
  return pixels;
}

Pixels ReadBack(HDC source, int x, int y, int width, int height, Format format) {
  Surface copy(width, height, format);
  // The blit also converts the source's pixels to the requested format.
  BitBlt(copy.Dc(), 0, 0, width, height, source, x, y, SRCCOPY);
  return Read(copy);
}

Pixels ReadScreen(int x, int y, int width, int height, Format format) {
  // The DC of the whole screen, so x and y are screen coordinates and any window lying on top is
  // read too.
  HDC screen = GetDC(nullptr);
  Pixels pixels = ReadBack(screen, x, y, width, height, format);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Repeats the reading until the check passes or the time is up, since drawing may reach the screen
// late. The check runs at least once, even with a limit of 0, and the last problem is returned on
// timeout.
std::string CheckScreen(int x, int y, int width, int height, Format format,
                        const std::function<std::string(const Pixels&)>& check, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    PumpMessages(20);
    const std::string problem = check(ReadScreen(x, y, width, height, format));
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32.
    if (problem.empty() || GetTickCount() - start >= milliseconds) return problem;
    PumpMessages(80);
  }
}

namespace {
const wchar_t kSceneClass[] = L"ZipgfxScreenTest";
}

SceneWindow::SceneWindow(int x, int y, int width, int height, Scene scene) : scene_(std::move(scene)) {
  // Registered once per process, as a second registration of the same class name would fail.
  static const ATOM registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kSceneClass;
    return RegisterClassW(&windowClass);
  }();
  (void)registered;
  // Passes this to Procedure, which keeps the address in the window, so the object must stay in
  // place while the window exists.
  window_ = CreateWindowExW(WS_EX_TOPMOST, kSceneClass, L"zipgfx screen test", WS_POPUP, x, y, width, height, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  // Sends a pending WM_PAINT straight to Procedure instead of waiting for the queue, so a visible
  // window has painted before the constructor returns.
  UpdateWindow(window_);
  PumpMessages(50);
}

SceneWindow::~SceneWindow() {
  // Ends the window while scene_ is still alive, so no later paint can reach a destroyed object.
  if (window_) DestroyWindow(window_);
  PumpMessages(20);
}

void SceneWindow::Repaint() {
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpMessages(50);
}

LRESULT CALLBACK SceneWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before this one find null user data, hence the checks of self below.
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<SceneWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the background is erased, so only the scene puts pixels in the window.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Needed even without a scene: it validates the update region, and otherwise WM_PAINT would
      // keep coming.
      HDC dc = BeginPaint(window, &paint);
      if (self && self->scene_) self->scene_(dc);
      EndPaint(window, &paint);
      if (self) ++self->paints;
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Dispatches messages for at least the given time. With 0 it still empties the queue once.
void PumpMessages(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const DWORD spent = GetTickCount() - start;
    if (spent >= milliseconds) return;
    // Sleeps until a message arrives or the rest of the time passes; the return above keeps the
    // subtraction from going below zero.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
  }
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(value));
  return text;
}

namespace {

// Whether each 5-6-5 channel of a and b is at most steps apart.
bool Within565(std::uint32_t a, std::uint32_t b, int steps) {
  const int shifts[] = {11, 5, 0};
  const int masks[] = {0x1F, 0x3F, 0x1F};
  for (int c = 0; c < 3; ++c) {
    // The shift binds tighter than the mask. 0xF800 and 0xF000 give reds of 31 and 30, which pass
    // with one step.
    const int difference = static_cast<int>(a >> shifts[c] & masks[c]) - static_cast<int>(b >> shifts[c] & masks[c]);
    if (difference > steps || difference < -steps) return false;
  }
  return true;
}

}  // namespace

// Names the first difference in row order, then the total and up to four value pairs. A nonzero
// steps565 suits only 5-6-5 readings, because Within565 splits the values into those channels.
std::string FirstDifference(const Pixels& a, const Pixels& b, int steps565) {
  if (a.width != b.width || a.height != b.height) return "the readings differ in size";
  int count = 0;
  std::string first;
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> pairs;  // (a, b) -> how often
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t pa = a.At(x, y);
      const std::uint32_t pb = b.At(x, y);
      if (pa == pb || (steps565 > 0 && Within565(pa, pb, steps565))) continue;
      ++pairs[{pa, pb}];
      if (count++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(pa) + ", not " + Hex(pb);
    }
  if (count == 0) return "";
  first += " (" + std::to_string(count) + " pixels differ;";
  int shown = 0;
  // The map is sorted by value, so the pairs shown are the lowest ones, not the most frequent.
  for (const auto& [values, times] : pairs) {
    if (shown++ == 4) break;
    first += " " + Hex(values.first) + " for " + Hex(values.second) + " x" + std::to_string(times);
  }
  return first + ")";
}

LoadedBitmap::LoadedBitmap(const std::wstring& archive, const std::wstring& entry) {
  HZIPARCHIVE zip = OpenZipFile(archive.c_str());
  if (!zip) return;
  bitmap_ = UnzipBitmap(zip, entry.c_str(), &width, &height, TRUE);
  // The bitmap outlives the archive handle and is released separately in the destructor.
  CloseZipFile(zip);
}

LoadedBitmap::~LoadedBitmap() {
  if (bitmap_) CloseBitmap(bitmap_);
}

}  // namespace zipgfx_screen
