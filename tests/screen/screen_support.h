// What the screen tests share: the virtual display they run on, popup windows that
// paint a scene in WM_PAINT, and pixels read back from any device context. Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/dib_surface.h"

namespace zipgfx_screen {

// The display the test was started on, as the wrapper script asked for it
// (ZIPGFX_SCREEN=WIDTHxHEIGHTxDEPTH), and as the system reports it.
struct Display {
  int width = 0;
  int height = 0;
  int depth = 0;  // X depth: 16 or 24
};
Display AskedDisplay();
// An empty string when the system shows the display that was asked for.
std::string CheckDisplay();

// Pixels read back with BitBlt into a top-down DIB section: 32-bit 0x00RRGGBB, or the
// 16-bit 5-6-5 value.
using Format = zipgfx_test::DibSection::Format;
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> values;
  std::uint32_t At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

// A DIB section selected into a memory device context, and what it holds.
using Surface = zipgfx_test::DibSurface;
Pixels Read(const Surface& surface);

// The rectangle (x, y, w, h) of a device context, copied out with BitBlt.
Pixels ReadBack(HDC source, int x, int y, int width, int height, Format format);
// The same from the whole screen's device context: what the display shows.
Pixels ReadScreen(int x, int y, int width, int height, Format format = Format::kRgb32);

// Reads the screen's rectangle until check finds nothing to say of it (an empty
// string) or the time is up, and returns what check said last. Wine hands a window's
// pixels to the display when its thread next handles messages, which this does.
std::string CheckScreen(int x, int y, int width, int height, Format format,
                        const std::function<std::string(const Pixels&)>& check, DWORD milliseconds = 5000);

using Scene = std::function<void(HDC)>;

// A popup window (no frame, so client and window coincide) at a screen position.
// In WM_PAINT it paints its scene onto the device context BeginPaint gives.
class SceneWindow {
 public:
  SceneWindow(int x, int y, int width, int height, Scene scene);
  ~SceneWindow();
  SceneWindow(const SceneWindow&) = delete;
  SceneWindow& operator=(const SceneWindow&) = delete;
  HWND Handle() const { return window_; }
  // Invalidates the whole window and lets WM_PAINT run.
  void Repaint();
  int paints = 0;  // WM_PAINT messages handled

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
  Scene scene_;
};

// Dispatches this thread's messages for the given time, so that paints happen and
// windows reach the display.
void PumpMessages(DWORD milliseconds);

// The first place where two readings differ, and which values stand for which how
// often, as text; empty when they are the same. With steps565 two 5-6-5 readings
// may differ by that many steps in each channel.
std::string FirstDifference(const Pixels& a, const Pixels& b, int steps565 = 0);
std::string Hex(std::uint32_t value);

// A bitmap as a host loads it: UnzipBitmap from an archive file.
class LoadedBitmap {
 public:
  LoadedBitmap(const std::wstring& archive, const std::wstring& entry);
  ~LoadedBitmap();
  LoadedBitmap(const LoadedBitmap&) = delete;
  LoadedBitmap& operator=(const LoadedBitmap&) = delete;
  HBITMAP Get() const { return bitmap_; }
  LONG width = 0;
  LONG height = 0;

 private:
  HBITMAP bitmap_ = nullptr;
};

}  // namespace zipgfx_screen
