// What the sample archive holds: a badge picture, stored three ways (5-6-5 bit
// fields, 5-5-5 and 24-bit), and a short text. The demo draws from it, and the tests
// of the host program take their expected bytes and pixels from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zipgfx::sample {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

inline bool operator==(Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// The badge: a gold ring round a navy face with a white tick, on a magenta ground
// that its top-left corner carries as the transparent key. Every colour is one that
// 5-6-5 holds exactly, so a drawn badge shows the same 8-bit values.
constexpr int kBadgeWidth = 48;
constexpr int kBadgeHeight = 48;
constexpr Rgb kBadgeKey{0xFF, 0x00, 0xFF};
constexpr Rgb kBadgeRing{0xFF, 0xCB, 0x00};
constexpr Rgb kBadgeFace{0x21, 0x41, 0xA5};
constexpr Rgb kBadgeTick{0xFF, 0xFF, 0xFF};

Rgb BadgePixel(int x, int y);

// The 5-6-5 pixel of a colour: the top bits of each channel.
std::uint16_t PackPixel565(Rgb colour);

// BMP files as this library reads them: the first stored row is the top row, and
// the height is positive.
Bytes MakeBadgeBmp565();  // 16-bit, BI_BITFIELDS with the 5-6-5 masks
Bytes MakeBadgeBmp555();  // 16-bit, BI_RGB, 5 bits a channel
Bytes MakeBadgeBmp24();   // 24-bit, BI_RGB

inline constexpr char kBadge565Name[] = "images/badge.bmp";
inline constexpr char kBadge555Name[] = "images/badge-555.bmp";
inline constexpr char kBadge24Name[] = "images/badge-24.bmp";
inline constexpr char kReadmeName[] = "readme.txt";
inline constexpr char kArchiveName[] = "zipgfx-sample.zip";

std::string ReadmeText();

struct SampleEntry {
  std::string name;
  Bytes data;
  bool deflate;
};

// The entries in archive order.
std::vector<SampleEntry> SampleEntries();

}  // namespace zipgfx::sample
